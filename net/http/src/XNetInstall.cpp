/*
 * Writes a download to a temporary file next to its destination and moves it into place only once
 * it is complete. TXDownloadTempFile expects Create, then Write, then Close or Install. Discard,
 * which the destructor also runs, closes and deletes any temporary file that was not installed.
 * CheckDownloadedFile loads photo-pack files from their temporary path so that a broken pack is
 * refused before it is installed.
 */
#include "vexa/net/XNetInstall.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "vexa/core/XErrors.h"
#include "vexa/core/XStrings.h"
#include "vexa/core/XSystem.h"
#include "vexa/packs/XFotoPack.h"
#include "vexa/packs/XFotoPackFiler.h"

namespace vx {

namespace {
// Opening fails when the file exists (the standard library's exclusive mode, named so before C++23).
#if defined(__cpp_lib_ios_noreplace)
constexpr std::ios::openmode kNoReplace = std::ios::noreplace;
#else
constexpr std::ios::openmode kNoReplace = std::ios::__noreplace;
#endif

// Shared by all calls and threads, so two temporary names made in the same clock tick still
// differ.
std::atomic<uint64_t> g_counter{0};

uint64_t UniqueNumber() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return (static_cast<uint64_t>(now) << 16) ^ (g_counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
}

std::string Extension(const std::string& path) {
    return LowerAscii(Utf8FromPath(PathFromUtf8(path).extension()));
}
}  // namespace

TXDownloadTempFile::~TXDownloadTempFile() {
    Discard();
}

// Starts by discarding any earlier temporary file and creating the destination's folders. It tries
// up to 8 names, for example "a.wfp.<12 hex digits>" followed by kDownloadTempExt. It retries only
// when the name already exists; any other failure stops the attempts, and errno's text becomes the
// error.
bool TXDownloadTempFile::Create(const std::string& destination, std::string& error) {
    Discard();
    m_destination = destination;
    const std::filesystem::path target = PathFromUtf8(destination);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    for (int attempt = 0; attempt < 8; ++attempt) {
        char number[24];
        std::snprintf(number, sizeof number, "%012llx",
                      static_cast<unsigned long long>(UniqueNumber() & 0xFFFFFFFFFFFFull));
        const std::string path = destination + "." + number + kDownloadTempExt;
        // Opened only when it does not exist yet, so two downloads never share a temporary file.
        auto file = std::make_unique<std::filebuf>();
        // Large writes: a download arrives in blocks of the transfer's buffer.
        m_buffer.resize(1 << 20);
        file->pubsetbuf(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        errno = 0;
        if (file->open(PathFromUtf8(path), std::ios::out | std::ios::binary | kNoReplace)) {
            m_file = std::move(file);
            m_path = path;
            m_failed = false;
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = errno ? std::error_code(errno, std::generic_category()).message() : "the file cannot be created";
    return false;
}

bool TXDownloadTempFile::Write(const char* data, size_t size) {
    if (!m_file || m_failed) return false;
    // After one short write, every later Write fails, and so do Close and Install.
    if (m_file->sputn(data, static_cast<std::streamsize>(size)) != static_cast<std::streamsize>(size))
        m_failed = true;
    return !m_failed;
}

bool TXDownloadTempFile::Close() {
    // Without an open file, it returns the earlier result, so calling Close twice gives the same
    // answer.
    if (!m_file) return !m_failed;
    if (!m_file->close()) m_failed = true;
    m_file.reset();
    return !m_failed;
}

void TXDownloadTempFile::Discard() {
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (!m_path.empty()) {
        std::error_code ec;
        std::filesystem::remove(PathFromUtf8(m_path), ec);
        m_path.clear();
    }
}

bool TXDownloadTempFile::Install(std::string& error) {
    if (!Close()) {
        error = "the temporary file could not be written";
        return false;
    }
    if (!CommitFile(m_path, m_destination, error)) return false;
    // Cleared so that Discard in the destructor does not delete the installed file.
    m_path.clear();  // it is the destination now
    return true;
}

bool CheckDownloadedFile(const std::string& tempPath, const std::string& destination) {
    const std::string ext = Extension(destination);
    // Only .wfp, .wft and .wfl destinations are checked; the extension is compared in lower case.
    // Any other file passes.
    if (ext != ".wfp" && ext != ".wft" && ext != ".wfl") return true;
    // The check must not leave a code in the job's record: only its answer counts.
    const TXErrorData before = GetErrorData();
    ClearError();
    TXFotoPack pack;
    const bool ok = LoadObjectFromFile(pack, FilerOf<TXFotoPackFiler>(), 1, tempPath) && GetErrorCode() == 0;
    SetError(before.code, before.detail, before.message);
    return ok;
}

}  // namespace vx
