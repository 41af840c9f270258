/*
 * Provides seekable byte streams over memory, strings, files and windows of other streams, plus
 * zlib streams that compress into or inflate from another stream, CRC-32 helpers, and payload
 * writers and readers built on all of them. Each stream's Read returns the bytes moved, 0 at the
 * end and -1 on failure, and the base helpers ReadBuffer, CopyFrom and ReadAll loop over that
 * contract. WritePayload records where a block starts, the CRC of its raw bytes and how many bytes
 * it took in the destination. ReadPayload and ReadPayloadText take that position and size back to
 * rebuild the bytes, with a ceiling on inflated output. Payload and CRC failures are reported
 * through SetResult.
 */
#include "vexa/storage/XStreams.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>

#include "vexa/core/XErrors.h"
#include "vexa/core/XProgress.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"

namespace vx {

namespace {
// Size of every scratch buffer in this file (64 KiB): copies, CRC passes and zlib input and output
// all move at most this much per call.
constexpr int64_t kChunk = 65536;

// A + B, false when the sum does not fit in 64 bits.
bool CheckedAdd(int64_t a, int64_t b, int64_t& sum) {
    return !__builtin_add_overflow(a, b, &sum);
}

// The most bytes a string may hold here, as a 64-bit count (size_t is 32 bits on 32-bit Windows).
int64_t MaxStringBytes(const std::string& s) {
    return static_cast<int64_t>(std::min<uint64_t>(s.max_size(), std::numeric_limits<int64_t>::max()));
}

// Resizes, false when the size does not fit or the memory cannot be had.
bool TryResize(std::string& s, int64_t size) {
    // Rejects negatives and sizes beyond what the string can hold before any allocation, so a huge
    // count taken from a file fails here instead of throwing.
    if (size < 0 || size > MaxStringBytes(s)) return false;
    try {
        s.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}
}  // namespace

// ---- abstract stream ----

int64_t TXStream::GetSize() {
    // Measures by seeking to the end and back; a stream that cannot seek gives -1 from the end
    // seek, and the old position is restored either way.
    int64_t pos = Position();
    int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// The base stream has a fixed size; only streams that override this can grow or shrink.
bool TXStream::SetSize(int64_t) {
    return false;
}

// Read may return fewer bytes than asked, so this loops until the whole count has arrived; a 0
// (end) or -1 (failure) before then makes the whole call fail.
bool TXStream::ReadBuffer(void* buffer, int64_t count) {
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
        int64_t n = Read(p, count);
        if (n <= 0) return false;
        p += n;
        count -= n;
    }
    return true;
}

bool TXStream::WriteBuffer(const void* buffer, int64_t count) {
    // A zero count succeeds and a negative one fails; otherwise the single Write must take every
    // byte.
    if (count <= 0) return count == 0;
    return Write(buffer, count) == count;
}

// A count of 0 means the whole source: it is rewound and its full size copied, so copying a
// 1000-byte source at position 400 with count 0 still moves 1000 bytes. Returns the bytes copied
// or -1.
int64_t TXStream::CopyFrom(TXStream& source, int64_t count) {
    if (count == 0) {
        if (!source.SetPosition(0)) return -1;
        count = source.GetSize();
    }
    if (count < 0) return -1;
    // The buffer is only as large as needed, so copying 10 bytes allocates 10, not 64 KiB.
    std::string buf(static_cast<size_t>(std::min(count, kChunk)), '\0');
    int64_t done = 0;
    while (done < count) {
        int64_t n = source.Read(buf.data(), std::min<int64_t>(count - done, kChunk));
        if (n <= 0) return -1;
        if (!WriteBuffer(buf.data(), n)) return -1;
        done += n;
    }
    return done;
}

bool TXStream::ReadAll(std::string& out) {
    out.clear();
    // Where the size is known the bytes are read straight into their place (not grown chunk by chunk); what a
    // growing file has more is read on below.
    const int64_t pos = Position(), size = pos >= 0 ? GetSize() : -1;
    // Growth is only trusted up to kMaxInflatedSize; larger or unknown sizes fall through to the
    // chunked loop.
    if (pos >= 0 && size > pos && size - pos <= kMaxInflatedSize) {
        try {
            out.resize(static_cast<size_t>(size - pos));
        } catch (const std::exception&) {
            out.clear();
            return false;
        }
        size_t got = 0;
        while (got < out.size()) {
            const int64_t n = Read(out.data() + got, static_cast<int64_t>(out.size() - got));
            if (n < 0) return false;
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        // When the stream ran dry before the measured size, it is shorter than it claimed and
        // nothing more is read; when the buffer filled, the loop below picks up any bytes added
        // since the size was taken.
        const bool ended = got < out.size();
        out.resize(got);
        if (ended) return true;
    }
    // 64 KiB on the stack, used only for bytes past the measured size or when the size is unknown.
    char buf[kChunk];
    for (;;) {
        int64_t n = Read(buf, kChunk);
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
    }
}

// ---- memory stream ----

int64_t TXMemoryStream::Read(void* buffer, int64_t count) {
    // The position may lie past the end after a Seek; reading there gives 0, not an error.
    if (count <= 0 || m_pos >= GetSize()) return 0;
    int64_t n = std::min(count, GetSize() - m_pos);
    std::memcpy(buffer, m_data.data() + m_pos, static_cast<size_t>(n));
    m_pos += n;
    return n;
}

int64_t TXMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    int64_t end;
    if (!CheckedAdd(m_pos, count, end)) return -1;
    // Writing past the end grows the string; String::resize fills any gap between the old end and
    // the position with zero bytes.
    if (end > GetSize() && !TryResize(m_data, end)) return -1;
    std::memcpy(m_data.data() + m_pos, buffer, static_cast<size_t>(count));
    m_pos += count;
    return count;
}

int64_t TXMemoryStream::Seek(int64_t offset, TXSeekOrigin origin) {
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? m_pos : GetSize();
    int64_t pos;
    // Positions past the end are allowed (a later Write fills the gap); negative positions and
    // overflowing offsets are refused with -1 and leave the position unchanged.
    if (!CheckedAdd(base, offset, pos) || pos < 0) return -1;
    m_pos = pos;
    return m_pos;
}

bool TXMemoryStream::SetSize(int64_t size) {
    if (!TryResize(m_data, size)) return false;
    // A shrink pulls the position back to the new end, so Read and Write never start beyond the
    // data.
    if (m_pos > size) m_pos = size;
    return true;
}

// ---- file stream ----

struct TXFileStream::Impl {
    // The file is held by a bare filebuf rather than an fstream, so errors come back as return
    // values of the buffer calls, apart from the exceptions caught below.
    std::filebuf buf;
};

TXFileStream::TXFileStream() : m_impl(std::make_unique<Impl>()) {}
TXFileStream::~TXFileStream() {
    Close();
}

bool TXFileStream::Open(const std::string& path, uint32_t mode) {
    // Reopening closes any previous file first; the path is kept because SetSize resizes the file
    // by name.
    Close();
    m_path = path;
    std::ios::openmode om = std::ios::binary;
    // Only the exact create value truncates; the low two bits pick the access otherwise.
    // Write-only also opens for input because a filebuf opened with out alone truncates the file,
    // while in|out keeps its content and requires it to exist.
    if (mode == fmCreate)
        om |= std::ios::in | std::ios::out | std::ios::trunc;
    else if ((mode & 3) == fmOpenReadWrite)
        om |= std::ios::in | std::ios::out;
    else if ((mode & 3) == fmOpenWrite)
        om |= std::ios::out | std::ios::in;
    else
        om |= std::ios::in;
    errno = 0;
    if (!m_impl->buf.open(PathFromUtf8(path), om)) {
        // Some standard libraries fail without setting errno; ENOENT stands in so m_errno is never
        // 0 after a failure.
        m_errno = errno ? errno : ENOENT;
        m_error = std::strerror(m_errno);
        return false;
    }
    return true;
}

bool TXFileStream::IsOpen() const {
    return m_impl->buf.is_open();
}

void TXFileStream::Close() {
    if (m_impl->buf.is_open()) m_impl->buf.close();
}

// Std::streamsize is 32 bits on 32-bit Windows: larger counts go in pieces.
constexpr int64_t kMaxFileChunk = std::min<int64_t>(std::numeric_limits<std::streamsize>::max(), 1 << 30);

// A single call reads at most kMaxFileChunk bytes and may return fewer than asked, so large reads
// rely on ReadBuffer's loop.
int64_t TXFileStream::Read(void* buffer, int64_t count) {
    if (!IsOpen()) return -1;
    if (count <= 0) return 0;
    try {
        return static_cast<int64_t>(m_impl->buf.sgetn(
            static_cast<char*>(buffer), static_cast<std::streamsize>(std::min(count, kMaxFileChunk))));
    } catch (const std::ios_base::failure& e) {
        // The standard library throws when the system refuses the read (a folder, a device that fails).
        return Failed(e);
    }
}

int64_t TXFileStream::Write(const void* buffer, int64_t count) {
    if (!IsOpen()) return -1;
    if (count <= 0) return 0;
    const char* p = static_cast<const char*>(buffer);
    // Writes go out in pieces of at most kMaxFileChunk so each count fits in streamsize; a short
    // piece fails the whole Write.
    for (int64_t left = count; left > 0;) {
        const auto piece = static_cast<std::streamsize>(std::min(left, kMaxFileChunk));
        try {
            if (m_impl->buf.sputn(p, piece) != piece) return -1;
        } catch (const std::ios_base::failure& e) {
            return Failed(e);
        }
        p += piece;
        left -= piece;
    }
    return count;
}

int64_t TXFileStream::Seek(int64_t offset, TXSeekOrigin origin) {
    if (!IsOpen()) return -1;
    std::ios::seekdir dir = origin == soBeginning ? std::ios::beg
                            : origin == soCurrent ? std::ios::cur
                                                  : std::ios::end;
    // Both the get and put positions are moved, since the same buffer serves reads and writes.
    auto pos = m_impl->buf.pubseekoff(offset, dir, std::ios::in | std::ios::out);
    return pos == std::streampos(-1) ? -1 : static_cast<int64_t>(pos);
}

bool TXFileStream::SetSize(int64_t size) {
    if (!IsOpen() || size < 0) return false;
    int64_t pos = Position();
    // Pending buffered writes are flushed before the file is resized by path, so they cannot land
    // after the resize and undo it.
    m_impl->buf.pubsync();
    std::error_code ec;
    std::filesystem::resize_file(PathFromUtf8(m_path), static_cast<uintmax_t>(size), ec);
    if (ec) return false;
    // The old position is kept if still inside the file, otherwise clamped to the new end: at 800
    // with a new size of 500, the stream ends up at 500.
    Seek(std::min(pos, size), soBeginning);
    return true;
}

bool TXFileStream::Flush() {
    try {
        return IsOpen() && m_impl->buf.pubsync() == 0;
    } catch (const std::ios_base::failure& e) {
        Failed(e);
        return false;
    }
}

int64_t TXFileStream::Failed(const std::ios_base::failure& e) {
    // Only system or generic error codes are errno values; any other category is reported as EIO
    // so strerror always gets a meaningful number.
    m_errno = e.code().category() == std::system_category() || e.code().category() == std::generic_category()
                  ? e.code().value()
                  : EIO;
    m_error = std::strerror(m_errno);
    return -1;
}

// ---- wrapper and window ----

TXStreamWrapper::~TXStreamWrapper() {
    // The inner stream is deleted only when ownership was handed over with the value 1; windows
    // built with 0 leave their parent alone.
    if (m_owned == 1) delete m_inner;
}

int64_t TXStreamWrapper::Read(void* buffer, int64_t count) {
    int64_t n = m_inner->Read(buffer, count);
    // An inner failure (-1) comes back as 0, so callers of the wrapper see it as the end of data.
    return n == -1 ? 0 : n;
}

int64_t TXStreamWrapper::Write(const void* buffer, int64_t count) {
    int64_t n = m_inner->Write(buffer, count);
    return n == -1 ? 0 : n;
}

TXCustomSubStream::TXCustomSubStream(TXStream* parent, int64_t start, int64_t size, int32_t owned)
    : TXStreamWrapper(parent, owned), m_start(start) {
    // The window is clamped to the parent's size at construction, so its size never reaches past
    // the parent's end.
    SetSize(size);
}

bool TXCustomSubStream::SetSize(int64_t size) {
    // Start and size may come from a file: compare them without adding them.
    const int64_t parentSize = m_inner->GetSize();
    // Room is what lies between the start and the parent's end; a start outside the parent gives
    // an empty window. With a 1000-byte parent, start 900 and size 500, the window holds 100
    // bytes.
    const int64_t room = m_start >= 0 && m_start < parentSize ? parentSize - m_start : 0;
    m_size = std::clamp<int64_t>(size, 0, room);
    return true;
}

int64_t TXCustomSubStream::Seek(int64_t offset, TXSeekOrigin origin) {
    int64_t pos;
    if (origin == soBeginning) {
        int64_t target;
        // A position in the window maps to start plus offset in the parent, and the result is
        // translated back into window terms.
        if (!CheckedAdd(m_start, offset, target)) return -1;
        pos = m_inner->Seek(target, soBeginning);
    } else if (origin == soCurrent)
        pos = m_inner->Seek(offset, soCurrent);
    else
        return 0;
    return pos < 0 ? pos : pos - m_start;
}

int64_t TXCustomSubStream::Read(void* buffer, int64_t count) {
    int64_t pos = m_inner->Position();
    // A parent left before the window (for example by other users of the same parent) is moved to
    // the window's start before reading.
    if (pos < m_start) {
        m_inner->Seek(m_start, soBeginning);
        pos = m_start;
    }
    // The count is cut to what is left of the window; m_start + m_size cannot overflow because the
    // size was clamped to the parent's room.
    count = std::max<int64_t>(0, std::min(count, m_start + m_size - pos));
    if (count == 0) return 0;
    return TXStreamWrapper::Read(buffer, count);
}

// ---- byte-string stream ----

int64_t TXRawStringStream::Read(void* buffer, int64_t count) {
    // Positions past the end (or counts of zero or less) give 0 and move nothing.
    int64_t n = std::max<int64_t>(0, std::min(count, GetSize() - m_pos));
    if (n > 0) std::memcpy(buffer, m_data.data() + m_pos, static_cast<size_t>(n));
    m_pos += n;
    return n;
}

int64_t TXRawStringStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    int64_t end;
    // The position plus count must fit in 64 bits and in the string before anything is copied.
    if (!CheckedAdd(m_pos, count, end) || !TryResize(m_data, end)) return -1;
    std::memcpy(m_data.data() + m_pos, buffer, static_cast<size_t>(count));
    m_pos += count;
    return count;
}

int64_t TXRawStringStream::Seek(int64_t offset, TXSeekOrigin origin) {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? m_pos : GetSize();
    int64_t pos;
    // An overflowing offset is taken as the nearest edge: a huge negative seeks to 0, a huge
    // positive to the end.
    if (!CheckedAdd(base, offset, pos)) pos = offset < 0 ? 0 : GetSize();
    // Unlike the memory stream, this stream never sits outside its data: every seek is clamped to
    // between 0 and the size.
    m_pos = std::clamp<int64_t>(pos, 0, GetSize());
    return m_pos;
}

bool TXRawStringStream::SetSize(int64_t size) {
    if (!TryResize(m_data, size)) return false;
    if (m_pos > size) m_pos = size;
    return true;
}

// ---- zlib streams ----

int ZlibLevel(uint8_t level) {
    // Any other level value maps to Z_DEFAULT_COMPRESSION, which zlib treats as its default level.
    switch (level) {
        case clNoCompression:
            return 0;
        case clFastest:
            return 1;
        case clMaxLevel:
            return 9;
        default:
            return Z_DEFAULT_COMPRESSION;
    }
}

struct TXZCompressionStream::Impl {
    z_stream z{};
    bool init = false;
    // Output space for one deflate round; whatever deflate puts here is written to the destination
    // before the next round.
    unsigned char out[kChunk];
};

TXZCompressionStream::TXZCompressionStream(TXStream& dest, uint8_t level, TXProgress* progress,
                                           int64_t expected)
    : m_impl(std::make_unique<Impl>()), m_dest(dest), m_progress(progress), m_expected(expected) {
    // A failed deflateInit marks the stream failed from the start, so every Write and Finish then
    // reports failure.
    m_impl->init = deflateInit(&m_impl->z, ZlibLevel(level)) == Z_OK;
    m_failed = !m_impl->init;
}

TXZCompressionStream::~TXZCompressionStream() {
    // Finish runs here in case the caller did not call it, so the destination still gets a
    // complete zlib stream; deflateEnd is called only after a successful init.
    Finish();
    if (m_impl->init) deflateEnd(&m_impl->z);
}

void TXZCompressionStream::Report() {
    // The percentage is consumed input over the expected input: 32768 of 65536 bytes reports 50.
    // Exceptions from the progress object are swallowed so reporting cannot break compression.
    if (!m_progress || m_expected <= 0) return;
    try {
        m_progress->SetPercent(static_cast<uint8_t>(std::clamp<long long>(
            std::llround(static_cast<double>(m_consumed) / m_expected * 100.0), 0, 100)));
    } catch (...) {
    }
}

bool TXZCompressionStream::Pump(int flush) {
    z_stream& z = m_impl->z;
    // Each round hands deflate a fresh 64 KiB output buffer. With no flush, the loop stops once a
    // round leaves room in the buffer, meaning deflate took all input; with Z_FINISH it goes on
    // until deflate reports the stream end.
    do {
        z.next_out = m_impl->out;
        z.avail_out = sizeof m_impl->out;
        int rc = deflate(&z, flush);
        // Only Z_STREAM_ERROR is fatal; Z_BUF_ERROR merely means no progress was possible this
        // round.
        if (rc == Z_STREAM_ERROR) return false;
        size_t have = sizeof m_impl->out - z.avail_out;
        if (have && !m_dest.WriteBuffer(m_impl->out, static_cast<int64_t>(have))) return false;
        if (rc == Z_STREAM_END) return true;
    } while (z.avail_out == 0 || (flush == Z_FINISH));
    return true;
}

bool TXZCompressionStream::Write(const void* buffer, int64_t count) {
    if (m_failed || m_finished) return false;
    const auto* p = static_cast<const unsigned char*>(buffer);
    while (count > 0) {
        // zlib counts in uInt, so input is fed in pieces of at most 2^30 bytes.
        uInt n = static_cast<uInt>(std::min<int64_t>(count, 1 << 30));
        m_impl->z.next_in = const_cast<unsigned char*>(p);
        m_impl->z.avail_in = n;
        if (!Pump(Z_NO_FLUSH)) {
            m_failed = true;
            return false;
        }
        p += n;
        count -= n;
        // Progress counts input bytes taken, after each piece has been compressed.
        m_consumed += n;
        Report();
    }
    return true;
}

bool TXZCompressionStream::CopyFrom(TXStream& source, int64_t count) {
    // As in the base CopyFrom, a count of 0 means the whole source from its start.
    if (count == 0) {
        if (!source.SetPosition(0)) return false;
        count = source.GetSize();
    }
    std::string buf(static_cast<size_t>(kChunk), '\0');
    while (count > 0) {
        int64_t n = source.Read(buf.data(), std::min(count, kChunk));
        // A source that ends before the count is reached marks the compressor failed, so Finish
        // then fails as well.
        if (n <= 0) {
            m_failed = true;
            return false;
        }
        if (!Write(buf.data(), n)) return false;
        count -= n;
    }
    return true;
}

bool TXZCompressionStream::Finish() {
    // Finish runs once; later calls, including the destructor's, only report whether the stream
    // failed.
    if (m_finished) return !m_failed;
    m_finished = true;
    if (m_failed) return false;
    // No input is left, so Z_FINISH only drains deflate's pending output and writes the stream
    // trailer.
    m_impl->z.next_in = nullptr;
    m_impl->z.avail_in = 0;
    if (!Pump(Z_FINISH)) m_failed = true;
    return !m_failed;
}

struct TXZDecompressionStream::Impl {
    z_stream z{};
    bool init = false;
    // Compressed bytes read from the source and not yet consumed by inflate; they survive between
    // Read calls.
    unsigned char in[kChunk];
};

TXZDecompressionStream::TXZDecompressionStream(TXStream& source, TXProgress* progress, int64_t expected,
                                               int64_t maxOutput)
    : m_impl(std::make_unique<Impl>()),
      m_source(source),
      m_progress(progress),
      m_expected(expected),
      m_maxOutput(std::max<int64_t>(maxOutput, 0)) {
    m_impl->init = inflateInit(&m_impl->z) == Z_OK;
}

TXZDecompressionStream::~TXZDecompressionStream() {
    if (m_impl->init) inflateEnd(&m_impl->z);
}

int64_t TXZDecompressionStream::Read(void* buffer, int64_t count) {
    // Once the limit has been exceeded, or when init failed, every later read fails.
    if (!m_impl->init || m_exceeded) return -1;
    if (count <= 0) return 0;
    // Each read is capped at the bytes still allowed under the limit.
    const int64_t want = std::min(count, m_maxOutput - m_produced);
    int64_t produced = want > 0 ? Inflate(static_cast<unsigned char*>(buffer), want) : 0;
    if (produced < 0) return -1;
    m_produced += produced;
    // Reached when the limit, not the caller, cut the request. With a limit of 100, 90 already
    // produced and a read of 64: want is 10, and after those 10 a one-byte probe is tried. A probe
    // that yields a byte, or fails, marks the stream as over the limit.
    if (produced == want && want < count && !m_ended) {
        // At the limit: data that still go on are refused as a whole.
        unsigned char probe;
        if (Inflate(&probe, 1) != 0) {
            m_exceeded = true;
            return -1;
        }
    }
    // The percentage is output produced over the expected size, clamped to 0 through 100; errors
    // from the progress object are ignored.
    if (m_progress && m_expected > 0) {
        try {
            m_progress->SetPercent(static_cast<uint8_t>(std::clamp<long long>(
                std::llround(static_cast<double>(m_produced) / m_expected * 100.0), 0, 100)));
        } catch (...) {
        }
    }
    return produced;
}

int64_t TXZDecompressionStream::Inflate(unsigned char* out, int64_t count) {
    z_stream& z = m_impl->z;
    int64_t produced = 0;
    // Pulls compressed input a chunk at a time whenever inflate has used it up, and stops when the
    // count is filled or the zlib stream has ended.
    while (produced < count && !m_ended) {
        if (z.avail_in == 0) {
            int64_t n = m_source.Read(m_impl->in, kChunk);
            if (n < 0) return -1;
            // Running out of source bytes before the zlib stream ends is treated as a failure,
            // even if some output was produced in this call.
            if (n == 0) return -1;  // the data ended before the zlib stream did
            z.next_in = m_impl->in;
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = out + produced;
        // As with deflate, each inflate call gets at most 2^30 bytes of output space, since zlib
        // counts in uInt.
        z.avail_out = static_cast<uInt>(std::min<int64_t>(count - produced, 1 << 30));
        uInt before = z.avail_out;
        int rc = inflate(&z, Z_NO_FLUSH);
        produced += before - z.avail_out;
        if (rc == Z_STREAM_END) {
            m_ended = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            return -1;
        }
    }
    return produced;
}

int64_t TXZDecompressionStream::CopyTo(TXStream& dest) {
    std::string buf(static_cast<size_t>(kChunk), '\0');
    int64_t total = 0;
    for (;;) {
        // Reads until the inflated data end; a read failure, including going over the limit, makes
        // the whole copy return -1, while bytes already written stay in the destination.
        int64_t n = Read(buf.data(), kChunk);
        if (n < 0) return -1;
        if (n == 0) break;
        if (!dest.WriteBuffer(buf.data(), n)) return -1;
        total += n;
    }
    return total;
}

// ---- CRC ----

uint32_t Crc32(const void* data, size_t length, uint32_t crc) {
    const auto* p = static_cast<const Bytef*>(data);
    while (length > 0) {
        // crc32 takes a uInt length, so buffers are fed in pieces of at most 2^30 bytes, each
        // continuing the running CRC.
        uInt n = static_cast<uInt>(std::min<size_t>(length, 1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, p, n));
        p += n;
        length -= n;
    }
    return crc;
}

uint32_t Crc32(std::string_view data) {
    return Crc32(data.data(), data.size());
}

// Computes the CRC of the bytes from start up to end; the output crc is 0 until the whole range
// has been read, so a failure never leaves a partial value.
bool StreamCrc32(TXStream& stream, int64_t start, int64_t end, uint32_t& crc, int raise) {
    crc = 0;
    if (!stream.SetPosition(start)) return SetResult(false, errChecksum, 0, raise);
    std::string buf(static_cast<size_t>(kChunk), '\0');
    uint32_t c = 0;
    int64_t pos = start;
    while (pos < end) {
        int64_t n = stream.Read(buf.data(), std::min(kChunk, end - pos));
        // A stream shorter than end fails the check rather than giving the CRC of fewer bytes.
        if (n <= 0) return SetResult(false, errChecksum, 0, raise);
        c = Crc32(buf.data(), static_cast<size_t>(n), c);
        pos += n;
    }
    crc = c;
    return SetResult(true, 0);
}

bool StreamCrc32(TXStream& stream, uint32_t& crc, int raise) {
    // Covers the whole stream from position 0 to its current size, leaving the position at the
    // end.
    return StreamCrc32(stream, 0, stream.GetSize(), crc, raise);
}

bool VerifyCrc32(uint32_t expected, const void* data, size_t length, int raise) {
    // The error state is cleared first because this helper is also called at the end of reads that
    // set no error of their own on success.
    ClearError();
    return SetResult(Crc32(data, length) == expected, errWrongTag, 0, raise);
}

bool VerifyCrc32(uint32_t expected, TXStream& stream, int raise) {
    uint32_t crc = 0;
    // A failed CRC pass has already reported its own error, so it returns without a second result.
    if (!StreamCrc32(stream, crc, raise)) return false;
    return SetResult(crc == expected, errWrongTag, 0, raise);
}

// ---- payloads ----

bool WritePayload(TXStream& dest, const void* data, int64_t count, uint8_t level, TXPayloadInfo& info,
                  TXProgress* progress, int raise) {
    ClearError();
    info = TXPayloadInfo{};
    info.position = dest.Position();
    // The CRC is always taken over the raw bytes, so it checks what the reader rebuilds, whether
    // or not the block was compressed.
    info.crc = count > 0 ? Crc32(data, static_cast<size_t>(count)) : 0;
    // Empty payloads write nothing and keep storedSize at 0, which the readers treat as empty.
    if (count <= 0) return true;
    if (level == clNoCompression) {
        if (!dest.WriteBuffer(data, count)) return SetResult(false, errWrite, 0, raise);
        info.storedSize = count;
        return true;
    }
    bool ok;
    {
        TXZCompressionStream z(dest, level, progress, count);
        ok = z.Write(data, count) && z.Finish();
    }
    if (!ok) return SetResult(false, errWrite, 0, raise);
    // storedSize is the compressed length, measured as how far the destination advanced.
    info.storedSize = dest.Position() - info.position;
    return true;
}

bool WritePayload(TXStream& dest, TXStream& source, int64_t start, int64_t count, uint8_t level,
                  TXPayloadInfo& info, TXProgress* progress, int raise) {
    ClearError();
    info = TXPayloadInfo{};
    info.position = dest.Position();
    if (count <= 0) return true;
    // The source range is read twice: once for the CRC, then again from start for the copy or
    // compression.
    if (!StreamCrc32(source, start, start + count, info.crc, raise)) return false;
    if (!source.SetPosition(start)) return SetResult(false, errRead, 0, raise);
    if (level == clNoCompression) {
        if (dest.CopyFrom(source, count) != count) return SetResult(false, errWrite, 0, raise);
        info.storedSize = count;
        return true;
    }
    bool ok;
    {
        TXZCompressionStream z(dest, level, progress, count);
        ok = z.CopyFrom(source, count) && z.Finish();
    }
    if (!ok) return SetResult(false, errWrite, 0, raise);
    info.storedSize = dest.Position() - info.position;
    return true;
}

namespace {
// Runs a payload reader; a failed allocation inside it becomes a read failure (code 44).
template <typename F>
bool GuardAllocation(int raise, F&& read) {
    // Only allocation failures are caught; any other exception leaves the payload reader.
    try {
        return read();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return SetResult(false, errRead, 0, raise, "out of memory");
}

constexpr const char* kTooLarge = "inflated data exceed the limit";
}  // namespace

bool ReadPayload(TXStream& source, int64_t position, int64_t count, bool compressed, uint32_t crc,
                 std::string& out, int raise, int64_t maxOutput) {
    ClearError();
    out.clear();
    if (count < 0) return SetResult(false, errRead, 0, raise);
    // Here count is the inflated size, so it must itself fit within the limit; it also serves as
    // the decompressor's own output limit below.
    if (compressed && count > maxOutput) return SetResult(false, errRead, 0, raise, kTooLarge);
    if (!source.SetPosition(position)) return SetResult(false, errRead, 0, raise);
    return GuardAllocation(raise, [&] {
        // Grow the block as the data arrive, so a damaged count cannot make us allocate blindly.
        const int64_t step = kChunk * 16;
        if (compressed && count > 0) {
            TXZDecompressionStream z(source, nullptr, 0, count);
            while (static_cast<int64_t>(out.size()) < count) {
                size_t at = out.size();
                int64_t want = std::min<int64_t>(count - static_cast<int64_t>(at), step);
                out.resize(at + static_cast<size_t>(want));
                int64_t n = z.Read(out.data() + at, want);
                // A short read means the inflated data ended early or failed; the string keeps
                // only the bytes actually produced.
                if (n != want) {
                    out.resize(at + static_cast<size_t>(std::max<int64_t>(n, 0)));
                    return SetResult(false, errRead, 0, raise);
                }
            }
            // The data must end here: more bytes than claimed is damage, not a block and a tail.
            unsigned char probe;
            if (z.Read(&probe, 1) != 0) return SetResult(false, errRead, 0, raise, kTooLarge);
        } else if (!compressed) {
            while (static_cast<int64_t>(out.size()) < count) {
                size_t at = out.size();
                int64_t want = std::min<int64_t>(count - static_cast<int64_t>(at), step);
                out.resize(at + static_cast<size_t>(want));
                if (!source.ReadBuffer(out.data() + at, want)) {
                    out.resize(at);
                    return SetResult(false, errRead, 0, raise);
                }
            }
        }
        // Runs for compressed, uncompressed and empty payloads alike; an empty string must match
        // the stored CRC too.
        return VerifyCrc32(crc, out.data(), out.size(), raise);
    });
}

bool ReadPayload(TXStream& source, TXStream& dest, int64_t position, int64_t storedSize, bool compressed,
                 uint32_t crc, TXProgress* progress, int raise, int64_t maxOutput) {
    ClearError();
    // The destination is rebuilt from position 0, so earlier content at its start is overwritten.
    if (!dest.SetPosition(0)) return SetResult(false, errWrite, 0, raise);
    return GuardAllocation(raise, [&] {
        if (storedSize > 0) {
            if (compressed) {
                // The window confines inflate to the stored bytes, so it cannot read on into
                // whatever follows the block; ownership 0 leaves the source alive.
                TXSubStream window(&source, position, storedSize, 0);
                if (!window.SetPosition(0)) return SetResult(false, errRead, 0, raise);
                // Progress is measured against storedSize here, although it counts inflated
                // output.
                TXZDecompressionStream z(window, progress, storedSize, maxOutput);
                if (z.CopyTo(dest) < 0)
                    return SetResult(false, errRead, 0, raise, z.LimitExceeded() ? kTooLarge : "");
            } else {
                if (!source.SetPosition(position) || dest.CopyFrom(source, storedSize) != storedSize)
                    return SetResult(false, errRead, 0, raise);
            }
        }
        int64_t end = dest.Position();
        // Truncating at the written end drops anything left over from the destination's earlier,
        // longer content, so the CRC pass below sees only this payload.
        dest.SetSize(end);
        // The CRC is taken by reading the whole destination back from position 0.
        return VerifyCrc32(crc, dest, raise);
    });
}

bool ReadPayloadText(TXStream& source, int64_t position, int64_t storedSize, bool compressed,
                     std::string& text, int raise, int64_t maxOutput) {
    ClearError();
    text.clear();
    if (storedSize <= 0) return true;
    return GuardAllocation(raise, [&] {
        TXMemoryStream bytes;
        if (compressed) {
            TXSubStream window(&source, position, storedSize, 0);
            // Compressed text goes through AnsiToUtf8, while stored text is returned as its raw
            // bytes; this reader checks no CRC.
            window.SetPosition(0);
            TXZDecompressionStream z(window, nullptr, 0, maxOutput);
            if (z.CopyTo(bytes) < 0)
                return SetResult(false, errRead, 0, raise, z.LimitExceeded() ? kTooLarge : "");
            text = AnsiToUtf8(bytes.Bytes());
        } else {
            if (!source.SetPosition(position) || bytes.CopyFrom(source, storedSize) != storedSize)
                return SetResult(false, errRead, 0, raise);
            text = bytes.Bytes();
        }
        return true;
    });
}

std::string ZCompress(std::string_view data, uint8_t level) {
    TXMemoryStream out;
    {
        TXZCompressionStream z(out, level);
        // Failures of the compressor are not checked; the result is whatever bytes reached the
        // memory stream.
        z.Write(data.data(), static_cast<int64_t>(data.size()));
        z.Finish();
    }
    return out.Bytes();
}

bool ZDecompress(std::string_view data, std::string& out, int64_t maxOutput) {
    out.clear();
    try {
        // The input is copied into a memory stream so the decompressor can read it through the
        // stream interface.
        TXMemoryStream in{std::string(data)};
        TXMemoryStream res;
        TXZDecompressionStream z(in, nullptr, 0, maxOutput);
        int64_t n = z.CopyTo(res);
        // Over the limit, out stays empty; on any other failure it keeps the bytes inflated before
        // the failure, but false is returned.
        if (z.LimitExceeded()) return false;
        out = std::move(res.Bytes());
        return n >= 0;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    out.clear();
    return false;
}

}  // namespace vx
