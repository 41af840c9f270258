// Hot keys through the desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts), the way
// a Wayland session offers them: the program opens a session, binds its shortcuts in it once (the desktop may
// show the user a dialog and may bind fewer, or none), and hears each press as the Activated signal. Every
// call answers through a Request object's Response signal, subscribed to before the call (its path is known
// from the token we give). A change of the keys opens a new session, as a session binds only once.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>
#include <map>
#include <set>

#include "vexa/platform/XHotKeys.h"

namespace vx {

// One shortcut as the portal takes and gives it: its id and its properties (a(sa{sv})).
struct TXPortalShortcut {
    QString Id;
    QVariantMap Properties;
};

// Found by argument-dependent lookup from QtDBus' templates (so in this namespace, not an unnamed one).
static QDBusArgument& operator<<(QDBusArgument& out, const TXPortalShortcut& shortcut) {
    out.beginStructure();
    out << shortcut.Id << shortcut.Properties;
    out.endStructure();
    return out;
}
static const QDBusArgument& operator>>(const QDBusArgument& in, TXPortalShortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.Id >> shortcut.Properties;
    in.endStructure();
    return in;
}

}  // namespace vx

Q_DECLARE_METATYPE(vx::TXPortalShortcut)

namespace vx {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kShortcutPrefix = QStringLiteral("hotkey-");

void RegisterTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<TXPortalShortcut>();
        qDBusRegisterMetaType<QList<TXPortalShortcut>>();
        return true;
    }();
    (void)registered;
}

// A connection to the bus at Address ("" is the session bus); a private one is closed with the object.
class TXBus {
public:
    explicit TXBus(const std::string& address)
        : m_name(address.empty()
                     ? QString()
                     : QStringLiteral("vexa-portal-%1").arg(QRandomGenerator::global()->generate())),
          m_bus(address.empty() ? QDBusConnection::sessionBus()
                                : QDBusConnection::connectToBus(QString::fromStdString(address), m_name)) {}
    ~TXBus() {
        if (!m_name.isEmpty()) QDBusConnection::disconnectFromBus(m_name);
    }
    QDBusConnection& Connection() { return m_bus; }

private:
    QString m_name;
    QDBusConnection m_bus;
};

QString ObjectPathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();  // the session handle of CreateSession's answer is a string ("s")
}

class TXPortalHotKeys final : public QObject, public IXHotKeys {
    Q_OBJECT
public:
    explicit TXPortalHotKeys(std::unique_ptr<TXBus> bus) : m_bus(std::move(bus)) {
        RegisterTypes();
        QDBusConnection& c = m_bus->Connection();
        // A program that is not sandboxed names itself, so that the desktop shows its shortcuts under its
        // name (portals that have no registry answer with an error, which changes nothing).
        QDBusMessage name = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, "org.freedesktop.host.portal.Registry", "Register");
        name << QStringLiteral("vexa") << QVariantMap();
        c.send(name);
        c.connect(kPortalService, kPortalPath, kShortcutsInterface, "Activated", this,
                  SLOT(OnActivated(QDBusMessage)));
        // The unique name in request paths: without ':' and with '_' for '.'.
        m_sender = c.baseService().mid(1).replace('.', '_');
    }
    ~TXPortalHotKeys() override {
        StopAwaiting();
        CloseSession();
        m_bus->Connection().disconnect(kPortalService, kPortalPath, kShortcutsInterface, "Activated", this,
                                       SLOT(OnActivated(QDBusMessage)));
    }

    using IXHotKeys::Register;
    TXHotKeyResult Register(int id, uint16_t hotKey, const std::string& description) override {
        if (m_wanted.erase(id)) Changed();
        if (!IsValidHotKey(hotKey)) return TXHotKeyResult::Invalid;
        for (const auto& [other, wanted] : m_wanted)
            if (wanted.HotKey == hotKey) return TXHotKeyResult::Conflict;  // two of our own
        m_wanted[id] = {hotKey, description};
        Changed();
        // The same key already bound in the current session stays bound when nothing else changes.
        const auto asked = m_asked.find(id);
        if (asked != m_asked.end() && asked->second == m_wanted[id] && m_bound.count(id))
            return TXHotKeyResult::Registered;
        return TXHotKeyResult::Pending;
    }
    void Unregister(int id) override {
        if (m_wanted.erase(id)) Changed();
    }
    void UnregisterAll() override {
        if (m_wanted.empty()) return;
        m_wanted.clear();
        Changed();
    }
    void SetHandler(THandler handler) override { m_handler = std::move(handler); }
    void SetReport(TReport report) override { m_report = std::move(report); }
    std::string Mechanism() const override { return "desktop portal global shortcuts"; }

private slots:
    void OnResponse(const QDBusMessage& message) {
        if (message.path() != m_request || message.arguments().size() < 2) return;
        const uint code = message.arguments()[0].toUInt();
        const QVariantMap results = qdbus_cast<QVariantMap>(message.arguments()[1]);
        StopAwaiting();
        if (m_step == TXStep::Creating) {
            const QString session = ObjectPathOf(results.value("session_handle"));
            if (code != 0 || session.isEmpty()) {
                Fail("the desktop portal opened no shortcut session (answer " + std::to_string(code) + ")");
                return;
            }
            m_session = session;
            SendBind();
            return;
        }
        m_step = TXStep::Idle;
        if (code == 1) {
            Fail("the shortcuts were declined in the desktop's dialog");
            return;
        }
        if (code != 0) {
            Fail("the desktop portal refused the shortcuts (answer " + std::to_string(code) + ")");
            return;
        }
        std::map<int, std::string> triggers;
        for (const TXPortalShortcut& shortcut :
             qdbus_cast<QList<TXPortalShortcut>>(results.value("shortcuts"))) {
            const int id = IdOf(shortcut.Id);
            if (id >= 0)
                triggers[id] = shortcut.Properties.value("trigger_description").toString().toStdString();
        }
        for (const auto& [id, wanted] : m_asked) {
            const auto found = triggers.find(id);
            if (found != triggers.end()) {
                m_bound.insert(id);
                Report(id, TXHotKeyResult::Registered, found->second);
            } else {
                Report(id, TXHotKeyResult::Refused, "the desktop left it unbound");
            }
        }
    }
    void OnActivated(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        if (args.size() < 2 || m_session.isEmpty() || ObjectPathOf(args[0]) != m_session) return;
        const int id = IdOf(args[1].toString());
        if (id >= 0 && m_bound.count(id) && m_handler) m_handler(id);
    }

private:
    struct TXWanted {
        uint16_t HotKey = 0;
        std::string Description;
        bool operator==(const TXWanted&) const = default;
    };
    enum class TXStep { Idle, Creating, Binding };

    static int IdOf(const QString& shortcutId) {
        if (!shortcutId.startsWith(kShortcutPrefix)) return -1;
        bool ok = false;
        const int id = shortcutId.mid(kShortcutPrefix.size()).toInt(&ok);
        return ok && id >= 0 ? id : -1;
    }
    // The keys asked for in one turn of the event loop are bound together.
    void Changed() {
        if (m_scheduled) return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            Bind();
        });
    }
    void Bind() {
        // Nothing changed since the last binding (bound, refused or under way): the user is not asked again.
        if (m_wanted == m_asked) return;
        StopAwaiting();
        CloseSession();
        m_bound.clear();
        m_asked = m_wanted;
        m_step = TXStep::Idle;
        if (m_asked.empty()) return;
        const QString token = NewToken();
        QDBusMessage call =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface, "CreateSession");
        call << QVariantMap{{"handle_token", token}, {"session_handle_token", NewToken()}};
        Send(call, token, TXStep::Creating);
    }
    void SendBind() {
        QList<TXPortalShortcut> shortcuts;
        for (const auto& [id, wanted] : m_asked) {
            const std::string trigger = HotKeyToTrigger(wanted.HotKey);
            const std::string description = wanted.Description.empty() ? trigger : wanted.Description;
            shortcuts.push_back({kShortcutPrefix + QString::number(id),
                                 {{"description", QString::fromStdString(description)},
                                  {"preferred_trigger", QString::fromStdString(trigger)}}});
        }
        const QString token = NewToken();
        QDBusMessage call =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface, "BindShortcuts");
        call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
             << QVariantMap{{"handle_token", token}};
        Send(call, token, TXStep::Binding);
    }
    // Calls the portal, awaiting the answer on the request the token names (or the one the reply names).
    void Send(const QDBusMessage& call, const QString& token, TXStep step) {
        m_step = step;
        Await(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(m_sender, token));
        auto* watcher = new QDBusPendingCallWatcher(m_bus->Connection().asyncCall(call), this);
        const QString expected = m_request;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, expected](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             if (m_request != expected) return;  // answered, or overtaken by a newer binding
                             const QDBusPendingReply<QDBusObjectPath> reply = *w;
                             if (reply.isError()) {
                                 Fail("the desktop portal failed: " + reply.error().message().toStdString());
                                 return;
                             }
                             // An older portal names another request path: the answer comes there.
                             if (reply.value().path() != expected) Await(reply.value().path());
                         });
    }
    void Await(const QString& path) {
        StopAwaiting();
        m_request = path;
        m_bus->Connection().connect(kPortalService, m_request, kRequestInterface, "Response", this,
                                    SLOT(OnResponse(QDBusMessage)));
    }
    void StopAwaiting() {
        if (m_request.isEmpty()) return;
        m_bus->Connection().disconnect(kPortalService, m_request, kRequestInterface, "Response", this,
                                       SLOT(OnResponse(QDBusMessage)));
        m_request.clear();
    }
    void CloseSession() {
        if (m_session.isEmpty()) return;
        m_bus->Connection().send(
            QDBusMessage::createMethodCall(kPortalService, m_session, kSessionInterface, "Close"));
        m_session.clear();
    }
    // Every key of the binding gets the same answer.
    void Fail(const std::string& why) {
        StopAwaiting();
        CloseSession();
        m_step = TXStep::Idle;
        for (const auto& [id, wanted] : m_asked) Report(id, TXHotKeyResult::Refused, why);
    }
    void Report(int id, TXHotKeyResult result, const std::string& detail) {
        if (m_report) m_report(id, result, detail);
    }
    QString NewToken() {
        return QStringLiteral("vexa%1_%2").arg(++m_counter).arg(QRandomGenerator::global()->generate());
    }

    std::unique_ptr<TXBus> m_bus;
    QString m_sender;
    std::map<int, TXWanted> m_wanted;  // what the program asks for now
    std::map<int, TXWanted> m_asked;   // what the current session binds (or was refused)
    std::set<int> m_bound;             // what the desktop bound in it
    QString m_session, m_request;
    TXStep m_step = TXStep::Idle;
    bool m_scheduled = false;
    unsigned m_counter = 0;
    THandler m_handler;
    TReport m_report;
};

bool HasGlobalShortcuts(QDBusConnection& bus, int timeoutMs) {
    if (!bus.isConnected()) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, "org.freedesktop.DBus.Properties", "Get");
    call << kShortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return qdbus_cast<QDBusVariant>(reply.arguments()[0]).variant().toUInt() > 0;
}

}  // namespace

bool PortalHasGlobalShortcuts(const std::string& busAddress, int timeoutMs) {
    TXBus bus(busAddress);
    return HasGlobalShortcuts(bus.Connection(), timeoutMs);
}

std::unique_ptr<IXHotKeys> CreatePortalHotKeys(const std::string& busAddress) {
    auto bus = std::make_unique<TXBus>(busAddress);
    if (!bus->Connection().isConnected())
        return CreateNoHotKeys("the session bus cannot be reached for the desktop portal");
    if (!HasGlobalShortcuts(bus->Connection(), 5000))
        return CreateNoHotKeys("the desktop portal offers no global shortcuts here");
    return std::make_unique<TXPortalHotKeys>(std::move(bus));
}

}  // namespace vx

#include "XPortalHotKeys.moc"
