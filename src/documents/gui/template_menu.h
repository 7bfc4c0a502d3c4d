// The administration window's menu "Modele formulare listare": each entry opens a
// template in the program the desktop associates with its kind of file, and most
// can put the initial version back.
#pragma once

#include "documents/template_store.h"

class QMenu;

namespace orvelin {

// "Editeaza modelul": opens the entry's file with its program; nothing happens
// when the file does not exist.
void EditModele(const TemplateMenuEntry& entry);

// "Refa modelul initial": after the administrator confirms, puts the initial
// version in place of the entry's file in one step and writes the data folder's
// other missing templates. A reset that fails (the file open in the word
// processor, a folder that cannot be written) is reported and leaves the file as
// it was.
void RefaModele(const TemplateMenuEntry& entry);

// Fills `menu` with the entries: one submenu per path step; an entry that can be
// reset is a submenu with "Editeaza modelul" and "Refa modelul initial", any
// other edits directly when chosen.
void BuildModeleMenu(QMenu* menu);

}  // namespace orvelin
