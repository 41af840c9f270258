// The instance channel on a QLocalServer named after the application title.
#pragma once

#include <QLocalServer>
#include <QObject>

#include "vexa/platform/XInstanceChannel.h"

namespace vx {

class TXQtInstanceChannel : public QObject, public IXInstanceChannel {
public:
    explicit TXQtInstanceChannel(TXMessageLoop& loop) : m_loop(loop) {}
    ~TXQtInstanceChannel() override { Close(); }
    bool Listen(const std::string& title) override;
    void Close() override;

private:
    void Accept();
    TXMessageLoop& m_loop;
    std::string m_title;
    QLocalServer* m_server = nullptr;
};

}  // namespace vx
