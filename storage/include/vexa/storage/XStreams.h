// Streams: the abstract stream, memory and file streams, the wrapper, the window onto another stream,
// the byte-string stream, zlib compressing and decompressing streams, CRC-32 and the payload routines that
// store a block of bytes (optionally compressed) and read it back with its checksum verified.
#pragma once

#include <cstdint>
#include <ios>
#include <memory>
#include <string>
#include <string_view>

namespace vx {

class TXProgress;

enum TXSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TXStream {
public:
    virtual ~TXStream() = default;
    // Bytes read (0 at the end), or -1 on a failure.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Bytes written, or -1 on a failure.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // The new position, or -1 on a failure.
    virtual int64_t Seek(int64_t offset, TXSeekOrigin origin) = 0;
    virtual int64_t GetSize();
    virtual bool SetSize(int64_t size);

    int64_t Position() { return Seek(0, soCurrent); }
    bool SetPosition(int64_t pos) { return Seek(pos, soBeginning) == pos; }
    // Reads or writes exactly count bytes; false otherwise.
    bool ReadBuffer(void* buffer, int64_t count);
    bool WriteBuffer(const void* buffer, int64_t count);
    bool WriteString(std::string_view s) { return WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }
    // Copies count bytes from the source's position; count 0 copies the whole source from its beginning.
    // Returns the bytes copied, or -1 on a failure.
    int64_t CopyFrom(TXStream& source, int64_t count);
    // The rest of the stream from its position.
    bool ReadAll(std::string& out);
};

class TXMemoryStream : public TXStream {
public:
    TXMemoryStream() = default;
    explicit TXMemoryStream(std::string bytes) : m_data(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TXSeekOrigin origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(m_data.size()); }
    bool SetSize(int64_t size) override;
    void Clear() {
        m_data.clear();
        m_pos = 0;
    }
    const std::string& Bytes() const { return m_data; }
    std::string& Bytes() { return m_data; }

private:
    std::string m_data;
    int64_t m_pos = 0;
};

// File open modes.
enum TXFileMode : uint32_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmCreate = 0xFF00,  // create or truncate, read and write
};

class TXFileStream : public TXStream {
public:
    TXFileStream();
    ~TXFileStream() override;
    // Opens the file; false with the reason in LastError when it cannot.
    bool Open(const std::string& path, uint32_t mode);
    bool IsOpen() const;
    void Close();
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TXSeekOrigin origin) override;
    bool SetSize(int64_t size) override;
    bool Flush();
    const std::string& Path() const { return m_path; }
    const std::string& LastError() const { return m_error; }
    int LastErrorCode() const { return m_errno; }

private:
    // Keeps the reason of a failure the standard library threw; returns -1.
    int64_t Failed(const std::ios_base::failure& e);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
    std::string m_error;
    int m_errno = 0;
};

// Forwards to an inner stream, which it frees when owned (flag 1).
class TXStreamWrapper : public TXStream {
public:
    TXStreamWrapper(TXStream* inner, int32_t owned) : m_inner(inner), m_owned(owned) {}
    ~TXStreamWrapper() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TXSeekOrigin origin) override { return m_inner->Seek(offset, origin); }
    int64_t GetSize() override { return m_inner->GetSize(); }
    bool SetSize(int64_t size) override { return m_inner->SetSize(size); }
    TXStream* Inner() const { return m_inner; }

protected:
    TXStream* m_inner;
    int32_t m_owned;
};

// A window onto a range of a parent stream.
class TXCustomSubStream : public TXStreamWrapper {
public:
    TXCustomSubStream(TXStream* parent, int64_t start, int64_t size, int32_t owned);
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TXSeekOrigin origin) override;
    int64_t GetSize() override { return m_size; }
    // Negative sizes become 0; the window never ends after the parent's end.
    bool SetSize(int64_t size) override;
    int64_t Start() const { return m_start; }

private:
    int64_t m_start;
    int64_t m_size = 0;
};

class TXSubStream : public TXCustomSubStream {
public:
    using TXCustomSubStream::TXCustomSubStream;
};

// A stream over an 8-bit byte string.
class TXRawStringStream : public TXStream {
public:
    TXRawStringStream() = default;
    explicit TXRawStringStream(std::string bytes) : m_data(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TXSeekOrigin origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(m_data.size()); }
    bool SetSize(int64_t size) override;
    const std::string& DataString() const { return m_data; }

private:
    std::string m_data;
    int64_t m_pos = 0;
};

// The most bytes one compressed block (a container item, a group's data, a settings file, a stored
// object) may inflate to unless the caller allows otherwise, so that a small file cannot demand gigabytes.
inline constexpr int64_t kMaxInflatedSize = int64_t{256} << 20;

// Compression levels of the storage layer: 0 none, 1 fastest, 2 default, 3 maximum.
enum TXCompressionLevel : uint8_t { clNoCompression = 0, clFastest = 1, clDefaultLevel = 2, clMaxLevel = 3 };
int ZlibLevel(uint8_t level);

// Deflates (zlib format) into a destination stream; Finish (or destruction) ends the zlib data.
class TXZCompressionStream {
public:
    TXZCompressionStream(TXStream& dest, uint8_t level, TXProgress* progress = nullptr, int64_t expected = 0);
    ~TXZCompressionStream();
    bool Write(const void* buffer, int64_t count);
    // Copies count bytes from the source's position; 0 copies the whole source from its beginning.
    bool CopyFrom(TXStream& source, int64_t count);
    bool Finish();
    bool Failed() const { return m_failed; }

private:
    bool Pump(int flush);
    void Report();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    TXStream& m_dest;
    TXProgress* m_progress;
    int64_t m_expected;
    int64_t m_consumed = 0;
    bool m_finished = false;
    bool m_failed = false;
};

// Inflates zlib data read from a source stream, never more than MaxOutput bytes in all.
class TXZDecompressionStream {
public:
    explicit TXZDecompressionStream(TXStream& source, TXProgress* progress = nullptr, int64_t expected = 0,
                                    int64_t maxOutput = kMaxInflatedSize);
    ~TXZDecompressionStream();
    // Bytes produced (fewer at the end of the data), or -1 on damaged data, a read failure, or data that
    // go on past MaxOutput bytes (LimitExceeded then tells).
    int64_t Read(void* buffer, int64_t count);
    // Inflates everything into Dest in chunks of 64 KiB; the bytes produced, or -1 on a failure.
    int64_t CopyTo(TXStream& dest);
    bool Ended() const { return m_ended; }
    bool LimitExceeded() const { return m_exceeded; }

private:
    int64_t Inflate(unsigned char* out, int64_t count);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    TXStream& m_source;
    TXProgress* m_progress;
    int64_t m_expected;
    int64_t m_maxOutput;
    int64_t m_produced = 0;
    bool m_ended = false;
    bool m_exceeded = false;
};

// zlib's CRC-32.
uint32_t Crc32(const void* data, size_t length, uint32_t crc = 0);
uint32_t Crc32(std::string_view data);
// CRC-32 of a stream range [start, end); false (and 0) with code 40 on a read failure.
bool StreamCrc32(TXStream& stream, int64_t start, int64_t end, uint32_t& crc, int raise = 0);
bool StreamCrc32(TXStream& stream, uint32_t& crc, int raise = 0);
// Fails with code 41 when the checksum differs.
bool VerifyCrc32(uint32_t expected, const void* data, size_t length, int raise = 0);
bool VerifyCrc32(uint32_t expected, TXStream& stream, int raise = 0);

struct TXPayloadInfo {
    int64_t storedSize = 0;
    uint32_t crc = 0;
    int64_t position = 0;
};

// Writes a payload at the destination's position: raw with level 0, else deflated. Code 45 on failure.
bool WritePayload(TXStream& dest, const void* data, int64_t count, uint8_t level, TXPayloadInfo& info,
                  TXProgress* progress = nullptr, int raise = 0);
bool WritePayload(TXStream& dest, TXStream& source, int64_t start, int64_t count, uint8_t level,
                  TXPayloadInfo& info, TXProgress* progress = nullptr, int raise = 0);
// Reads exactly count uncompressed bytes of a payload into Out and checks their CRC (41 on a mismatch,
// 44 on a read failure). Compressed data must inflate to exactly count bytes, and count may not exceed
// MaxOutput (44 otherwise, before anything is inflated).
bool ReadPayload(TXStream& source, int64_t position, int64_t count, bool compressed, uint32_t crc,
                 std::string& out, int raise = 0, int64_t maxOutput = kMaxInflatedSize);
// Reads a payload of StoredSize bytes into Dest (from position 0) and checks the CRC of the whole Dest.
// Compressed data inflating to more than MaxOutput bytes fail with 44.
bool ReadPayload(TXStream& source, TXStream& dest, int64_t position, int64_t storedSize, bool compressed,
                 uint32_t crc, TXProgress* progress = nullptr, int raise = 0,
                 int64_t maxOutput = kMaxInflatedSize);
// A payload as text: inflated bytes are taken as ANSI, raw bytes as UTF-8; returned as UTF-8. The
// inflated bytes are limited as above.
bool ReadPayloadText(TXStream& source, int64_t position, int64_t storedSize, bool compressed,
                     std::string& text, int raise = 0, int64_t maxOutput = kMaxInflatedSize);
// The payload readers turn a failed allocation into a failure with code 44; they raise only as asked.

// Deflates or inflates a whole block (zlib format).
std::string ZCompress(std::string_view data, uint8_t level = clDefaultLevel);
// Inflates; false on damaged data (Out then holds what was produced). Data that inflate to more than
// MaxOutput bytes, or memory that cannot be had, give false and an empty Out.
bool ZDecompress(std::string_view data, std::string& out, int64_t maxOutput = kMaxInflatedSize);

}  // namespace vx
