// Layouts and creation of the office's tables. Every table is one .dbf file;
// the field lists below are in the files' physical order and are what the data
// revision compares an existing table against.
//
// Every Create... function takes the table's full file path, creates the table
// (empty, without indexes) only when no file of that name exists in the folder,
// and returns whether it created it. A failed creation raises dbase::Error.
#pragma once

#include "dbase/dbase.h"
#include "statistics/bulletin_tables.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvelin {

// Birth acts: Nastere.dbf and NastereOld.dbf.
std::vector<dbase::FieldDef> BirthFields();
// Certificates: CNastere.dbf, CNastereOld.dbf, CCAS.dbf, CDEC.dbf, CNastere<n>.dbf.
std::vector<dbase::FieldDef> CertificateFields();
// Mentions in two pieces: MentN.dbf, MentNOld.dbf, MentD.dbf, MentN<n>.dbf.
std::vector<dbase::FieldDef> MentionFields();
// Mentions on marriage acts, which have a third piece of text: MentC.dbf.
std::vector<dbase::FieldDef> MarriageMentionFields();
// Marriage acts: Casatorie.dbf.
std::vector<dbase::FieldDef> MarriageFields();
// Death acts: Decese.dbf as the program uses it.
std::vector<dbase::FieldDef> DeathFields();
// Decese.dbf as first created: INCHLOC and INCHJUD stand after CRT until the
// data revision drops them.
std::vector<dbase::FieldDef> DeathFieldsAsCreated();
// Transcription requests: Transcrieri.dbf as the program uses it (PRIMARIA last).
std::vector<dbase::FieldDef> TranscriptionFields();
// Transcrieri.dbf as first created, without PRIMARIA, which the data revision appends.
std::vector<dbase::FieldDef> TranscriptionFieldsAsCreated();
// Rectification files and their rectified headings: Rectificari.dbf, RectifDet.dbf.
std::vector<dbase::FieldDef> RectificationFields();
std::vector<dbase::FieldDef> RectificationDetailFields();
// Stored scans: Arhiva.dbf.
std::vector<dbase::FieldDef> ArchiveFields();
// The locality dictionary: Siruta.dbf.
std::vector<dbase::FieldDef> SirutaFields();
// Users: PS.dbf.
std::vector<dbase::FieldDef> UserFields();
// Models of mentions: MentSTAS.dbf.
std::vector<dbase::FieldDef> MentionModelFields();
// Work table linking old bulletins to birth acts: UpTmp<n>.dbf.
std::vector<dbase::FieldDef> UpTmpFields();
// Work table listing the identity cards of the deceased: Bord<n>.dbf.
std::vector<dbase::FieldDef> BordFields();

bool CreateBirthTable(const std::filesystem::path& file);
bool CreateCertificateTable(const std::filesystem::path& file);
bool CreateMentionTable(const std::filesystem::path& file);
bool CreateMarriageMentionTable(const std::filesystem::path& file);
bool CreateMarriageTable(const std::filesystem::path& file);
bool CreateDeathTable(const std::filesystem::path& file);          // with INCHLOC, INCHJUD
bool CreateTranscriptionTable(const std::filesystem::path& file);  // without PRIMARIA
bool CreateRectificationTable(const std::filesystem::path& file);
bool CreateRectificationDetailTable(const std::filesystem::path& file);
bool CreateArchiveTable(const std::filesystem::path& file);
bool CreateSirutaTable(const std::filesystem::path& file);
bool CreateUserTable(const std::filesystem::path& file);
bool CreateMentionModelTable(const std::filesystem::path& file);
bool CreateUpTmpTable(const std::filesystem::path& file);
bool CreateBordTable(const std::filesystem::path& file);
// The history of changes: Istoric.dbf (dbase::historyFields()).
bool CreateHistoryTable(const std::filesystem::path& file);

// Creates, at start-up, every table of the data folder whose file is missing,
// in a fixed order: Nastere, NastereOld, CNastere, CNastereOld, MentN, MentNOld,
// Transcrieri, Casatorie, CCAS, Decese, CDEC, Rectificari, RectifDet, Arhiva,
// StatNasV, StatNasM, StatCas, StatDec, MentC, MentD, Siruta, Istoric. Existing tables
// are left as they are. Returns the file names created (e.g. "Nastere.dbf"), in
// that order. PS.dbf and MentSTAS.dbf are not made here but when first needed.
std::vector<std::string> CreateTables(const std::filesystem::path& dataDir);

// The file names of every table the program keeps in the data folder: those
// CreateTables makes, the users (PS.dbf) and the mention models (MentSTAS.dbf).
std::vector<std::string> OfficeTableNames();

// Declares to the engine the indexes kept on disk beside the tables (and the
// bulletin tables): equality on CRT wherever an act is pointed to, the act lists'
// order (DINDATA, NR) and the name beginnings the searches use; and how each table
// is recorded in the history (DeclareTableHistory). Called by
// CreateTables; every program that opens the data folder calls it first.
void DeclareTableIndexes();

}  // namespace orvelin
