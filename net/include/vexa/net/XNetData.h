// The answer of the content server's scripts: a status block ("cgi_status" with "code" and "format") and a
// data block ("cgi_data") in tag text, the encoded text form of format 1, the limits of what is read, and the
// writer the content server uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Codes of the network layer, reported through the error records.
enum TXNetErrorCode : int32_t {
    errNetNothingNew = -1,       // nothing new on the server: a quiet end
    errNetWrite = 30,            // a destination file could not be written
    errNetFailure = 1000,        // connection or server failure
    errNetServerRefused = 1003,  // the server answered with status code 3
    errNetRedirect = 1010,       // a redirect that is not followed (not http/https, or too many)
    errNetUnsafe = 1011,         // a name, address or action from the server that is refused
};

// Answer statuses: 0 unusable, 1 data follow, 2 nothing new, 3 refused.
enum TXCgiStatus : int32_t { cgiUnusable = 0, cgiData = 1, cgiNothingNew = 2, cgiRefused = 3 };
// Data formats: 0 plain, 1 the encoded text form, 2 and 3 plain.
enum TXCgiFormat : int32_t { cgiPlain = 0, cgiEncoded = 1 };

// The most an answer may hold (a photo-pack list carries whole packs).
inline constexpr int64_t kMaxCgiAnswerSize = int64_t{192} << 20;

// The encoded text form: the characters of the plain set (letters, digits, space and ".-_/:") pass as they
// are, every other byte travels as two digits of base 16 over the alphabet kCgiDigits, high digit first.
inline constexpr std::string_view kCgiDigits = "!#$%&'()*+,;=?@~";
std::string EncodeCgiText(std::string_view bytes);
// False on a digit without its partner or a character that is neither plain nor a digit (CR and LF between
// groups are skipped); the output is then empty.
bool DecodeCgiText(std::string_view text, std::string& bytes);

// The parsed answer of a script.
class TXNetDataFiler {
public:
    int32_t Code = cgiUnusable;
    int32_t Format = cgiPlain;
    std::string Data;
    // The longest answer read.
    int64_t MaxSize = kMaxCgiAnswerSize;

    // Parses Response and empties it. Code 1 succeeds; code 2 succeeds and reports -1; code 3 fails with
    // 1003; anything else (no status block, an unreadable or unknown code, a data block that is missing,
    // reversed or badly encoded, an answer beyond MaxSize) fails with 44, and Code is then 0.
    bool Parse(std::string& response);
    // Parses a copy.
    bool ParseText(std::string_view response);
};

// The answer a script writes: the status block, and with code 1 the format and the data block (format 1
// encodes the data).
std::string WriteCgiAnswer(int32_t code, int32_t format = cgiPlain, std::string_view data = {});

}  // namespace vx
