// The channel through which other programs reach a running instance: the activation request
// ("DIZActivateApplication" with first parameter 0 custom activation, 1 open, 2 terminate) and the
// copy-data message. A running instance listens under a name made from its application title; what
// arrives is handed to the instance's message window (the hidden window with that title).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vexa/core/XMessageLoop.h"

namespace vx {

class IXInstanceChannel {
public:
    virtual ~IXInstanceChannel() = default;
    // Starts listening for requests to the instance titled Title; false when it cannot.
    virtual bool Listen(const std::string& title) = 0;
    virtual void Close() = 0;
};

// What one request carries.
struct TXInstanceRequest {
    enum Kind : uint8_t { Activate = 'A', CopyData = 'C' };
    Kind kind = Activate;
    uint32_t param = 0;  // the activation's first parameter, or the copy-data code
    intptr_t source = 0;
    std::string text;  // UTF-8; the copy-data text
};

// Encodes and decodes requests on the wire: kind, 32-bit parameter, 32-bit source, 32-bit text length,
// UTF-16LE text (all little-endian).
std::string EncodeInstanceRequest(const TXInstanceRequest& request);
// Decodes one request from the front of Buffer; returns the bytes used, 0 when more are needed, -1 when
// the data are not a request.
int DecodeInstanceRequest(const std::string& buffer, TXInstanceRequest& out);
// Hands a request to the window titled Title: activation messages are posted, copy-data is sent. Returns the
// instance's answer: 1 for a posted activation, the copy-data message's answer (0 refused, 1 taken, or a code
// of the receiver's own), 0 when no window has the title.
intptr_t DeliverInstanceRequest(TXMessageLoop& loop, const std::string& title,
                                const TXInstanceRequest& request);
// The answer travels back as one character: "0" to "9" (answers beyond 9 and below 0 read as 9).
char InstanceAnswerCharacter(intptr_t answer);
// The channel's name for an application title (a name safe for a local socket).
std::string InstanceChannelName(const std::string& title);

}  // namespace vx
