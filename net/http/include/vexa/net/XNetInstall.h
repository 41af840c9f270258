// Installing a download: a unique temporary file beside the destination, a check of the whole file, then
// one atomic rename over the destination. Whatever fails, the old file stays and the temporary file goes.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// A file that exists only for this download, created exclusively in the destination's folder
// (destination + "." + a unique number + ".~tmp").
class TXDownloadTempFile {
public:
    TXDownloadTempFile() = default;
    ~TXDownloadTempFile();
    TXDownloadTempFile(const TXDownloadTempFile&) = delete;
    TXDownloadTempFile& operator=(const TXDownloadTempFile&) = delete;

    // Creates the destination's folder and the temporary file; false with the system error in words.
    bool Create(const std::string& destination, std::string& error);
    bool Write(const char* data, size_t size);
    // Closes the file and flushes its data; false when a write failed.
    bool Close();
    // Removes the temporary file (when it was not installed).
    void Discard();
    // Replaces the destination by the temporary file in one step.
    bool Install(std::string& error);
    const std::string& Path() const { return m_path; }
    const std::string& Destination() const { return m_destination; }

private:
    std::string m_path, m_destination;
    // Opened through std::filesystem's path, so a profile folder with any letters works on every system.
    std::unique_ptr<std::filebuf> m_file;
    std::vector<char> m_buffer;
    bool m_failed = false;
};

// The end of every temporary download name.
inline constexpr char kDownloadTempExt[] = ".~tmp";

// The check every download passes before it is installed: a photo pack (".wfp", ".wft", ".wfl") must open
// as a pack; other files pass.
bool CheckDownloadedFile(const std::string& tempPath, const std::string& destination);

}  // namespace vx
