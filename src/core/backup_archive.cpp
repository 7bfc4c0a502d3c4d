/*
 * Writes and reads the archive layout described in backup.h. Writing splits each entry into 256 KB
 * blocks that workers compress in parallel as raw deflate. Each block is primed with the 32 KB
 * before it, and the caller's thread joins the blocks into one zlib stream per entry, adding its
 * own header and a combined Adler-32 while hashing the entry with SHA-256 for the list of control.
 * Reading goes front to back through ArchiveReader, which inflates each stream with ISA-L into a
 * sink the caller opens per entry and checks names, sizes and duplicates. It finally checks the
 * list of control against the SHA-256 of every entry before it.
 */
#include "core/backup_archive.h"

#include "core/services.h"
#include "dbase/cp1250.h"

#include <isa-l/igzip_lib.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace orvelin::archive {

// Every entry name starts with this prefix; plainFileName strips it in any case of letters.
const QString kFolderPrefix = QStringLiteral("Date\\");
// Compared through nameKey, so this name in any case of letters counts as the list of control.
const QString kManifestName = QStringLiteral("Orvelin.manifest");

namespace {

// Size of each read from the archive file and of each inflate output chunk.
constexpr qint64 kChunk = 256 * 1024;
// Compression blocks: large enough that priming each with 32 KB costs little,
// small enough that a table of a few MB still keeps every core busy.
constexpr qint64 kBlock = 256 * 1024;
// Deflate's window is 32 KB, so a longer priming text would go unused; a block at offset 0 gets
// none.
constexpr qint64 kDictionary = 32 * 1024;
// A list of control larger than this belongs to no real archive.
constexpr qint64 kMaxManifest = 16 * 1024 * 1024;
// Exact first line of a list of control: parseManifest refuses text without it, and scanArchive
// keeps this many bytes of the last entry to recognise a list of control under another name.
const QByteArray kManifestHead = QByteArrayLiteral("Orvelin.manifest 1\r\n");

// Little-endian bytes: 258 becomes 02 01 00 00; a negative value keeps its two's-complement bits.
QByteArray le32(qint32 v) {
    const auto u = static_cast<std::uint32_t>(v);
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return b;
}

// Inverse of le32: takes bytes 3 down to 0, shifting left, so 02 01 00 00 gives 258.
qint32 int32At(const char* p) {
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<qint32>(u);
}

// The 64 lowercase hex characters of a digest, as the list of control writes them and
// parseManifest compares them.
QByteArray hex(const Digest& d) { return QByteArray(reinterpret_cast<const char*>(d.data()), 32).toHex(); }

// A zlib stream's end: its checksum, most significant byte first.
QByteArray adlerBytes(uLong adler) {
    // A zlib trailer is big-endian, unlike the archive's integers: adler 0x01020304 gives the
    // bytes 01 02 03 04.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((adler >> (24 - 8 * i)) & 0xFF);
    return b;
}

// The header of a zlib stream compressed at the highest level, without dictionary.
const char kZlibHead[2] = {'\x78', '\xDA'};

// Reads exactly n bytes at `offset` without moving the file position, so several workers can share
// one descriptor; it retries on EINTR and fails on an error or on end of file before n bytes.
bool preadExact(int fd, char* buf, qint64 n, qint64 offset) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, buf, static_cast<size_t>(n), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buf += got;
        n -= got;
        offset += got;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- names

std::optional<QString> plainFileName(const QString& entryName) {
    // Entry names must begin with the folder prefix, in any case of letters.
    if (!entryName.startsWith(kFolderPrefix, Qt::CaseInsensitive)) return std::nullopt;
    const QString name = entryName.mid(kFolderPrefix.size());
    // An empty or dot name would stand for the folder itself or its parent, not for a file in it.
    if (name.isEmpty() || name == "." || name == "..") return std::nullopt;
    for (const QChar c : name) {
        // Separators, colons and control characters are refused, so every accepted name is one
        // plain file name inside the data folder.
        if (c == '\\' || c == '/' || c == ':' || c.unicode() < 0x20) return std::nullopt;
    }
    return name;
}

// Names compare in upper case, so "a.dbf" and "A.DBF" give one key; duplicate checks and the list
// of control's recognition both use it.
QString nameKey(const QString& fileName) { return fileName.toUpper(); }

// Returns an empty array when the name holds a character code page 1250 lacks; a real entry name
// is never empty because it always carries the prefix.
QByteArray entryName(const QString& fileName) {
    std::string bytes;
    char32_t bad = 0;
    if (!dbase::toCp1250((kFolderPrefix + fileName).toStdString(), bytes, bad)) return {};
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString decodedName(const QByteArray& entryName) {
    return QString::fromStdString(dbase::fromCp1250(std::string_view(entryName.constData(), entryName.size())));
}

// ---------------------------------------------------------------- SHA-256

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    // A context that cannot be made or set to SHA-256 is reported as bad_alloc.
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

// The moved-from object keeps a null context, which EVP_MD_CTX_free accepts in its destructor.
Sha256::Sha256(Sha256&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
    // Swapping hands the old context to `other`, whose destructor frees it.
    std::swap(ctx_, other.ctx_);
    return *this;
}

void Sha256::add(const char* data, qint64 size) { EVP_DigestUpdate(ctx_, data, static_cast<size_t>(size)); }

// After finishing, the context takes no more data, so writeEntries starts each entry with a fresh
// Sha256.
Digest Sha256::finish() {
    Digest d{};
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx_, d.data(), &n);
    return d;
}

// ---------------------------------------------------------------- list of control

// "Orvelin.manifest 1", then one line per entry: SHA-256 in hex, size, entry name
// (its archive bytes), separated by one space; lines end in CR LF, as the office's
// other text files do.
QByteArray buildManifest(const std::vector<ManifestLine>& lines) {
    // Example: a 10-byte entry gives 64 hex characters, " 10 ", the name's bytes and CR LF.
    QByteArray text = kManifestHead;
    for (const ManifestLine& l : lines) text += hex(l.sha256) + ' ' + QByteArray::number(l.size) + ' ' + l.name + "\r\n";
    return text;
}

std::optional<std::vector<ManifestLine>> parseManifest(const QByteArray& text) {
    // Requiring the final CR LF means each indexOf below finds a line end, so `end` is never -1.
    if (!text.startsWith(kManifestHead) || !text.endsWith("\r\n")) return std::nullopt;
    std::vector<ManifestLine> lines;
    qsizetype pos = kManifestHead.size();
    while (pos < text.size()) {
        const qsizetype end = text.indexOf("\r\n", pos);
        const QByteArray line = text.mid(pos, end - pos);
        pos = end + 2;
        // The first space must sit right after the 64 hex characters; the name is everything after
        // the second space, so it may hold spaces itself.
        const qsizetype s1 = line.indexOf(' '), s2 = s1 < 0 ? -1 : line.indexOf(' ', s1 + 1);
        if (s1 != 64 || s2 < 0) return std::nullopt;
        const QByteArray digest = QByteArray::fromHex(line.left(64));
        bool ok = false;
        ManifestLine l;
        l.size = line.mid(s1 + 1, s2 - s1 - 1).toLongLong(&ok);
        l.name = line.mid(s2 + 1);
        // A size that does not parse or is negative, a digest of the wrong length or an empty name
        // refuses the whole list.
        if (!ok || l.size < 0 || digest.size() != 32 || l.name.isEmpty())
            return std::nullopt;
        std::copy_n(reinterpret_cast<const unsigned char*>(digest.constData()), 32, l.sha256.begin());
        if (hex(l.sha256) != line.left(64).toLower()) return std::nullopt;  // fromHex skips what is not hex
        lines.push_back(std::move(l));
    }
    // Text of the head line alone gives an empty list.
    return lines;
}

// ---------------------------------------------------------------- writing

namespace {

// One block of one entry, compressed on a worker.
struct Job {
    // Index of the entry in the writer's sources.
    int entry = 0;
    // Where the block starts in the file; its length is at most kBlock.
    qint64 offset = 0;
    qint64 length = 0;
    // first: the entry's header goes out before this block; last: deflate finishes the stream and
    // the checksum follows.
    bool first = false, last = false;
};

// One block's result in a ring indexed by job number modulo its size; `ready` means a worker
// filled it and the writer has not released it yet.
struct Slot {
    bool ready = false;
    std::vector<char> input;  // the 32 KB before the block, then the block
    qint64 dictionary = 0;    // how much of `input` is the dictionary
    std::vector<char> output;
    // Adler-32 of this block alone, from 1; writeEntries combines the blocks' values.
    uLong adler = 1;
    // Non-empty when the block failed; the writer throws on taking it.
    QString error;
};

// Workers compress the jobs in any order; the caller's thread takes them in
// order, hashes and writes them. Workers run at most kAhead jobs in front of
// the writer, so memory stays a few MB whatever the files' size.
class BlockPipeline {
public:
    BlockPipeline(const std::vector<EntryWriter::Source>& sources, std::vector<Job> jobs)
        : sources_(sources), jobs_(std::move(jobs)) {
        // hardware_concurrency may report 0, hence at least one; at most 16 workers and never more
        // workers than jobs.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int count = static_cast<int>(std::min<size_t>(std::min(cores, 16u), jobs_.size()));
        // With 8 workers there are 32 slots, so job 40, sharing job 8's slot, waits until the
        // writer has released job 8.
        slots_.resize(static_cast<size_t>(std::max(4, 4 * count)));
        for (int i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
    }
    // Joins every worker, also when writeEntries returns early or throws, so no worker outlives
    // the sources it reads.
    ~BlockPipeline() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_) t.join();
    }
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // Waits for job `i` (taken in order) and lends its slot until release().
    Slot& take(size_t i) {
        std::unique_lock lock(mutex_);
        Slot& s = slots_[i % slots_.size()];
        changed_.wait(lock, [&] { return s.ready; });
        return s;
    }
    // Must be called in order 0, 1, 2, ...; advancing taken_ lets workers start jobs further
    // ahead.
    void release(size_t i) {
        {
            std::lock_guard lock(mutex_);
            slots_[i % slots_.size()].ready = false;
            taken_ = i + 1;
        }
        changed_.notify_all();
    }

private:
    // Each worker keeps one z_stream for all its jobs and resets it per job.
    void work() {
        z_stream z{};
        // Raw deflate: the caller writes the zlib header and checksum around the blocks.
        const bool zok = deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(mutex_);
                // Waits while the next job would land in a slot the writer still holds.
                changed_.wait(lock, [&] { return stop_ || next_ >= jobs_.size() || next_ < taken_ + slots_.size(); });
                // On stop the remaining jobs are dropped.
                if (stop_ || next_ >= jobs_.size()) break;
                i = next_++;
            }
            // Compression runs outside the lock; only moving the result into the ring is locked.
            Slot done;
            compress(z, zok, jobs_[i], done);
            done.ready = true;
            {
                std::lock_guard lock(mutex_);
                slots_[i % slots_.size()] = std::move(done);
            }
            changed_.notify_all();
        }
        if (zok) deflateEnd(&z);
    }

    void compress(z_stream& z, bool zok, const Job& job, Slot& s) const {
        const EntryWriter::Source& src = sources_[static_cast<size_t>(job.entry)];
        if (!zok) {
            s.error = QStringLiteral("Nu pot porni compresia.");
            return;
        }
        // A later block reads the up to 32 KB before it in the same pread: a block at 262144 reads
        // from 229376.
        s.dictionary = std::min(kDictionary, job.offset);
        s.input.resize(static_cast<size_t>(s.dictionary + job.length));
        if (!preadExact(src.fd, s.input.data(), s.dictionary + job.length, job.offset - s.dictionary)) {
            s.error = FileFailureReason(FileAction::Read, QString(), errno ? errno : EIO);
            return;
        }
        const Bytef* block = reinterpret_cast<const Bytef*>(s.input.data() + s.dictionary);
        // Checksum of the block only, leaving out the dictionary.
        s.adler = adler32(1, block, static_cast<uInt>(job.length));
        // The reset drops the previous job's history, so the dictionary set next is the only
        // history the block refers to.
        deflateReset(&z);
        if (s.dictionary > 0)
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(s.input.data()), static_cast<uInt>(s.dictionary));
        // The loop below doubles the buffer if deflate still runs short.
        s.output.resize(deflateBound(&z, static_cast<uLong>(job.length)) + 16);
        z.next_in = const_cast<Bytef*>(block);
        z.avail_in = static_cast<uInt>(job.length);
        z.next_out = reinterpret_cast<Bytef*>(s.output.data());
        z.avail_out = static_cast<uInt>(s.output.size());
        // A block that is not the entry's last ends on a byte boundary with an empty
        // stored block, so the next block's bits follow it directly.
        const int flush = job.last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            const int r = deflate(&z, flush);
            // With Z_SYNC_FLUSH, Z_OK and output space left mean all input and the flush are out;
            // with Z_FINISH only Z_STREAM_END ends.
            if (r == Z_STREAM_END || (flush == Z_SYNC_FLUSH && r == Z_OK && z.avail_out > 0)) break;
            // Z_BUF_ERROR means no progress for lack of output space, so the buffer grows below.
            if (r != Z_OK && r != Z_BUF_ERROR) {
                s.error = QStringLiteral("Compresia a esuat.");
                return;
            }
            const size_t used = s.output.size() - z.avail_out;
            s.output.resize(s.output.size() * 2);
            z.next_out = reinterpret_cast<Bytef*>(s.output.data() + used);
            z.avail_out = static_cast<uInt>(s.output.size() - used);
        }
        // Trims to the bytes deflate wrote.
        s.output.resize(s.output.size() - z.avail_out);
    }

    // A reference: the pipeline must not outlive the caller's vector, which writeEntries keeps in
    // scope.
    const std::vector<EntryWriter::Source>& sources_;
    const std::vector<Job> jobs_;
    std::vector<Slot> slots_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // next_: the next job a worker claims; taken_: how many jobs the writer has released.
    size_t next_ = 0, taken_ = 0;
    bool stop_ = false;
};

}  // namespace

// `write` returns false on failure; `entryDone` receives the entry's index and the SHA-256 of its
// uncompressed bytes.
EntryWriter::EntryWriter(std::function<bool(const char*, qint64)> write,
                         std::function<void(int, const Digest&)> entryDone)
    : write_(std::move(write)), entryDone_(std::move(entryDone)) {}

bool EntryWriter::writeInt32(qint32 v) {
    const QByteArray b = le32(v);
    return write_(b.constData(), b.size());
}

// Writes the entries in order; returns false as soon as a write fails and throws when a block
// could not be read or compressed.
bool EntryWriter::writeEntries(const std::vector<Source>& sources) {
    std::vector<Job> jobs;
    for (size_t e = 0; e < sources.size(); ++e) {
        const qint64 size = sources[e].size;
        qint64 offset = 0;
        // The do-while gives an empty file one job of length 0, both first and last, so it still
        // gets a header, a finished empty stream and a checksum.
        do {
            const qint64 length = std::min(kBlock, size - offset);
            // A 614400-byte file gives blocks at 0, 262144 and 524288 of 262144, 262144 and 90112
            // bytes; only the third is last.
            jobs.push_back({static_cast<int>(e), offset, length, offset == 0, offset + length >= size});
            offset += length;
        } while (offset < size);
    }
    BlockPipeline pipeline(sources, jobs);
    Sha256 sha;
    uLong adler = 1;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        const Source& src = sources[static_cast<size_t>(job.entry)];
        Slot& s = pipeline.take(i);
        if (!s.error.isEmpty())
            throw std::runtime_error(("Nu pot citi fisierul " + decodedName(src.name) + ": " + s.error).toStdString());
        if (job.first) {
            // Name length, name, size, then the zlib header that the raw blocks follow.
            const QByteArray head = le32(static_cast<qint32>(src.name.size())) + src.name +
                                    le32(static_cast<qint32>(src.size)) + QByteArray(kZlibHead, 2);
            if (!write_(head.constData(), head.size())) return false;
            sha = Sha256();
            adler = 1;
        }
        // Hashing each block's bytes after its dictionary, in order, gives the SHA-256 of the
        // whole file.
        sha.add(s.input.data() + s.dictionary, job.length);
        // Joining each block's checksum with its length yields the Adler-32 of the whole file,
        // which the zlib trailer needs.
        adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(job.length));
        if (!write_(s.output.data(), static_cast<qint64>(s.output.size()))) return false;
        // Released only after both uses of the slot's buffers, since a worker may overwrite the
        // slot right after.
        pipeline.release(i);
        if (job.last) {
            const QByteArray tail = adlerBytes(adler);
            if (!write_(tail.constData(), tail.size())) return false;
            if (entryDone_) entryDone_(job.entry, sha.finish());
        }
    }
    return true;
}

// Compresses `content` in one call as a whole zlib stream at level 9 and writes it with the same
// header layout as writeEntries.
bool EntryWriter::writeEntry(const QByteArray& name, const QByteArray& content) {
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    QByteArray stream(static_cast<qsizetype>(length), '\0');
    if (compress2(reinterpret_cast<Bytef*>(stream.data()), &length, reinterpret_cast<const Bytef*>(content.constData()),
                  static_cast<uLong>(content.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("compress2");
    // compress2 has set `length` to the bytes it wrote.
    stream.truncate(static_cast<qsizetype>(length));
    const QByteArray bytes =
        le32(static_cast<qint32>(name.size())) + name + le32(static_cast<qint32>(content.size())) + stream;
    return write_(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------- reading

namespace {

// Reads an archive front to back through one buffer, so that a zlib stream can
// hand back the bytes it did not use.
class ArchiveReader {
public:
    // Holds a reference: the file must outlive the reader.
    explicit ArchiveReader(QFile& file) : file_(file) {}

    // Copies from the buffer, refilling it as needed; false when the file ends first.
    bool readExact(char* dst, qint64 n) {
        while (n > 0) {
            if (pos_ == buf_.size() && !fill()) return false;
            const qint64 take = std::min<qint64>(n, buf_.size() - pos_);
            std::copy_n(buf_.constData() + pos_, take, dst);
            pos_ += take;
            dst += take;
            n -= take;
        }
        return true;
    }

    bool readInt32(qint32& v) {
        char b[4];
        if (!readExact(b, 4)) return false;
        v = int32At(b);
        return true;
    }

    // True only when the buffer is used up and the file gives nothing more; bytes a refill brings
    // stay for later reads.
    bool atEnd() { return pos_ == buf_.size() && !fill(); }

    // Truncated: the file ended mid-stream; Damaged: the inflater failed or made no progress;
    // Short and Long: the stream gave fewer or more bytes than `size`.
    enum class Stream { Ok, Truncated, Damaged, Short, Long };

    // Inflates one zlib stream, handing its bytes to `sink`, and leaves the
    // reader right after the stream. The stream must inflate to exactly `size`
    // bytes: one that gives more or fewer belongs to a damaged archive. ISA-L
    // checks the stream as zlib does (header, every block, distances within what
    // was written, the checksum at its end).
    Stream inflateInto(const std::function<void(const char*, qint64)>& sink, qint64 size) {
        // The state is made once per reader and reset for each stream.
        if (!state_) state_ = std::make_unique<inflate_state>();
        inflate_state& z = *state_;
        isal_inflate_init(&z);
        // ISAL_ZLIB makes ISA-L read the zlib header and check the Adler-32 trailer.
        z.crc_flag = ISAL_ZLIB;
        chunk_.resize(kChunk);
        qint64 produced = 0;
        for (;;) {
            if (pos_ == buf_.size() && !fill()) return Stream::Truncated;
            z.next_in = reinterpret_cast<uint8_t*>(buf_.data() + pos_);
            z.avail_in = static_cast<uint32_t>(buf_.size() - pos_);
            z.next_out = reinterpret_cast<uint8_t*>(chunk_.data());
            z.avail_out = static_cast<uint32_t>(chunk_.size());
            const int ret = isal_inflate(&z);
            // ISA-L may take bytes past the stream's end into its bit buffer; those are counted as
            // used here and given back below.
            const qsizetype used = buf_.size() - pos_ - static_cast<qsizetype>(z.avail_in);
            pos_ += used;
            if (ret != ISAL_DECOMP_OK) return Stream::Damaged;  // a dictionary asked for is damage too
            const qint64 have = static_cast<qint64>(chunk_.size() - z.avail_out);
            produced += have;
            // Checked before the sink is called, so a sink never receives more than `size` bytes.
            if (produced > size) return Stream::Long;  // stop at once: a hostile stream may be huge
            if (have > 0) sink(chunk_.data(), have);
            if (z.block_state == ISAL_BLOCK_FINISH) {
                // The whole bytes left in ISA-L's bit buffer lie after the stream: they go back.
                const qsizetype back = z.read_in_length / 8;
                // fill keeps 16 bytes before its new data, so a real stream end never gives back
                // more than lies before `pos_`.
                if (back > pos_) return Stream::Damaged;
                pos_ -= back;
                break;
            }
            // Neither input taken nor output made means the stream cannot go on.
            if (used == 0 && have == 0) return Stream::Damaged;  // no way forward
        }
        return produced < size ? Stream::Short : Stream::Ok;
    }

private:
    // The next bytes of the file after the last few read, which a stream's end may give back.
    bool fill() {
        // Keeps the last up to 16 bytes at the buffer's front, so bytes a stream's end gives back
        // after a refill are still there.
        const qsizetype keep = std::min<qsizetype>(kGivenBack, buf_.size());
        std::memmove(buf_.data(), buf_.constData() + buf_.size() - keep, static_cast<size_t>(keep));
        buf_.resize(keep + kChunk);
        const qint64 got = file_.read(buf_.data() + keep, kChunk);
        // A read error throws, while the end of the file only returns false.
        if (got < 0) throw std::runtime_error(FileFailure(FileAction::Read, file_, QStringLiteral("salvarea")).toStdString());
        buf_.resize(keep + got);
        pos_ = keep;
        return got > 0;
    }

    static constexpr qsizetype kGivenBack = 16;  // more than ISA-L's bit buffer holds
    QFile& file_;
    QByteArray buf_;
    std::vector<char> chunk_;
    std::unique_ptr<inflate_state> state_;
    qsizetype pos_ = 0;
};

}  // namespace

// Reads every entry in order, inflating each into the sink `open` returns, and returns the data
// entries' names and sizes and whether a list of control was present and matched. Every problem
// throws ArchiveDamaged; by then sinks may already hold earlier entries' bytes.
ArchiveScan scanArchive(QFile& file, const std::function<EntrySink(const QString& name, qint64 size)>& open,
                        const std::function<void(int, int)>& progress) {
    ArchiveReader reader(file);
    qint32 total = 0;
    if (!reader.readInt32(total)) throw ArchiveDamaged(QStringLiteral("lipseste numarul de fisiere"));
    // A count of zero or below is refused.
    if (total <= 0) throw ArchiveDamaged(QStringLiteral("nu contine niciun fisier"));
    if (progress) progress(0, total);

    ArchiveScan scan;
    std::vector<ManifestLine> seen;
    QStringList keys;
    for (qint32 i = 0; i < total; ++i) {
        const QString which = "fisierul nr. " + QString::number(i + 1);
        qint32 length = 0;
        if (!reader.readInt32(length)) throw ArchiveDamaged("se termina inainte de " + which);
        // The length is bounded before the buffer is made, so a damaged value cannot ask for a
        // huge allocation.
        if (length <= 0 || length > kMaxNameLength)
            throw ArchiveDamaged("numele pentru " + which + " are o lungime gresita");
        QByteArray raw(length, '\0');
        if (!reader.readExact(raw.data(), length)) throw ArchiveDamaged("se termina in numele pentru " + which);
        const QString entry = decodedName(raw);
        const std::optional<QString> name = plainFileName(entry);
        if (!name) throw ArchiveDamaged("numele \"" + entry + "\" nu este al unui fisier din directorul Date");
        const bool isManifest = nameKey(*name) == nameKey(kManifestName);
        // The list of control is only accepted as the last entry.
        if (isManifest && i != total - 1)
            throw ArchiveDamaged(QStringLiteral("lista de control nu este ultimul fisier"));
        // "a.dbf" after "A.DBF" is refused as the same file twice.
        if (keys.contains(nameKey(*name))) throw ArchiveDamaged("fisierul " + *name + " apare de doua ori");
        keys << nameKey(*name);
        qint32 size = 0;
        if (!reader.readInt32(size)) throw ArchiveDamaged("se termina inainte de marimea fisierului " + *name);
        // Only the list of control has a size cap, since it is kept in memory whole.
        if (size < 0 || (isManifest && size > kMaxManifest))
            throw ArchiveDamaged("marimea fisierului " + *name + " este gresita");

        // A list of control is kept whole; of the last entry the first line is
        // kept, so a list of control whose name was damaged is still known.
        const qint64 keep = isManifest ? size : i == total - 1 ? kManifestHead.size() : 0;
        QByteArray text;
        // The list of control never reaches a sink.
        EntrySink sink = isManifest ? EntrySink{} : open ? open(*name, size) : EntrySink{};
        Sha256 sha;
        // Hashes every byte, keeps the first `keep` bytes and passes all of them to the sink.
        const auto take = [&](const char* p, qint64 n) {
            sha.add(p, n);
            if (text.size() < keep) text.append(p, std::min<qint64>(n, keep - text.size()));
            if (sink.write) sink.write(p, n);
        };
        switch (reader.inflateInto(take, size)) {
        case ArchiveReader::Stream::Ok: break;
        case ArchiveReader::Stream::Truncated: throw ArchiveDamaged("se termina in datele fisierului " + *name);
        case ArchiveReader::Stream::Damaged: throw ArchiveDamaged("datele fisierului " + *name + " sunt stricate");
        case ArchiveReader::Stream::Short:
            throw ArchiveDamaged("fisierul " + *name + " are mai putine date decat marimea lui");
        case ArchiveReader::Stream::Long:
            throw ArchiveDamaged("fisierul " + *name + " are mai multe date decat marimea lui");
        }
        // The sink is finished only after its stream gave exactly `size` bytes.
        if (sink.finish) sink.finish();

        if (isManifest) {
            const std::optional<std::vector<ManifestLine>> lines = parseManifest(text);
            if (!lines) throw ArchiveDamaged(QStringLiteral("lista de control este stricata"));
            // Each data entry needs one line, in the archive's order.
            if (lines->size() != seen.size())
                throw ArchiveDamaged("lista de control numeste " + QString::number(lines->size()) + " fisiere, salvarea are " +
                                     QString::number(seen.size()));
            for (size_t k = 0; k < seen.size(); ++k) {
                const ManifestLine& want = (*lines)[k];
                const ManifestLine& got = seen[k];
                const QString nr = "fisierul nr. " + QString::number(k + 1) + " (" + decodedName(got.name) + ")";
                // Names compare as raw bytes, as buildManifest wrote them.
                if (want.name != got.name)
                    throw ArchiveDamaged(nr + " nu se potriveste cu lista de control, care il numeste " +
                                         decodedName(want.name));
                if (want.size != got.size || want.sha256 != got.sha256)
                    throw ArchiveDamaged(nr + " nu se potriveste cu lista de control");
            }
            scan.manifest = true;
        } else {
            // A last entry beginning like a list of control but named otherwise is refused rather
            // than taken for a data file.
            if (keep > 0 && text.startsWith(kManifestHead))
                throw ArchiveDamaged("lista de control are un nume stricat: " + entry);
            // Raw name bytes are stored, matching what the list of control holds.
            seen.push_back({raw, size, sha.finish()});
            scan.entries.push_back({*name, size});
        }
        if (progress) progress(i + 1, total);
    }
    // Bytes after the last entry are refused.
    if (!reader.atEnd()) throw ArchiveDamaged(QStringLiteral("are date in plus dupa ultimul fisier"));
    // `manifest` stays false for an archive without a list of control; the caller decides what to
    // do with it.
    return scan;
}

}  // namespace orvelin::archive
