// The D-Bus pause events against stand-ins for logind and a screen saver,
// served on a second connection to the private bus the test runs on.
#include "platform/linux/desktop/DBusPauseEvents.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The paths follow logind's layout; the session with the id "c7" is the only one the fakes know.
const QString kManagerPath = "/org/freedesktop/login1";
const QString kSessionPath = "/org/freedesktop/login1/session/c7";

// logind's manager: finds sessions by id.
class FakeManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    // Callable over the bus because the object is registered with all its slots. An unknown id
    // gets a well-formed path at which no object is registered, rather than an error.
    QDBusObjectPath GetSession(const QString& id)
    {
        return QDBusObjectPath(id == "c7" ? kSessionPath : "/org/freedesktop/login1/session/none");
    }
};

// A logind session with its Id and Active properties.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(bool Active READ active)
public:
    QString id() const { return "c7"; }
    bool active() const { return active_; }
    // Public so that a test can change the value without a signal going out; a property read over
    // the bus then returns the new value through `active()`.
    bool active_ = true;
};

using Event = std::pair<PauseEvents::Source, bool>;

// Turns the event loop until `done` holds or `ms` passed; whether it holds.
template <class Done>
bool waitFor(Done done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // D-Bus messages are delivered by the event loop, so merely sleeping here would never let
    // `done` become true. Each turn is capped at 20 ms to keep the time limit in view.
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met in the very last turn still counts.
    return done();
}

// What a DBusPauseEvents said, in order.
struct Heard {
    // Both lambdas hold this object's address, so it must stay in place while `pause` can emit.
    // Only what is emitted after this point is recorded, so the tests build it before they turn
    // the event loop.
    explicit Heard(DBusPauseEvents& pause)
    {
        QObject::connect(&pause, &PauseEvents::event,
                         [this](PauseEvents::Source source, bool pausing) { events.emplace_back(source, pausing); });
        QObject::connect(&pause, &DBusPauseEvents::sessionFound, [this] { sessionFound = true; });
    }
    // The events once `count` arrived, or whatever came within a second.
    std::vector<Event> first(size_t count)
    {
        waitFor([&] { return events.size() >= count; }, 1000);
        // Returns everything heard, not just `count` events, so a surplus event that has already
        // arrived makes the comparison fail.
        return events;
    }
    std::vector<Event> events;
    bool sessionFound = false;
};

// The events under test listen on `bus` while the fakes answer on `service`, so calls and signals
// really cross the bus between two connections.
class DBusPause : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isConnected()) << "needs a session bus (run under dbus-run-session)";
        ASSERT_TRUE(service.isConnected());
    }
    void TearDown() override
    {
        // The next test starts without a logind until it serves one itself. The connection is
        // dropped by name because `connectToBus` would otherwise hand the old one back for the
        // same name.
        service.unregisterService(DBusPauseEvents::logindService);
        QDBusConnection::disconnectFromBus("fake-logind");
    }

    // Serves logind on the second connection.
    void serveLogind(const QString& sessionObjectPath = kSessionPath)
    {
        // The objects come before the service name, so whoever sees the name appear can call them
        // at once.
        ASSERT_TRUE(service.registerObject(kManagerPath, &manager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerObject(sessionObjectPath, &session, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(service.registerService(DBusPauseEvents::logindService));
    }

    void send(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        ASSERT_TRUE(service.send(message));
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-logind");
    FakeManager manager;
    FakeSession session;
};

TEST_F(DBusPause, EverySourceSaysPauseAndResume)
{
    serveLogind();
    // The private bus is passed for both connections, since the fake logind and the screen saver
    // signals share it here.
    DBusPauseEvents pause(bus, bus, "c7");
    Heard heard(pause);
    // The lock and Active signals below go out on the session's own path, which has to be looked
    // up first.
    ASSERT_TRUE(waitFor([&] { return heard.sessionFound; }));
    EXPECT_EQ(pause.sessionPath(), kSessionPath);

    const QString manager = "org.freedesktop.login1.Manager";
    const QString session = "org.freedesktop.login1.Session";
    const QString properties = "org.freedesktop.DBus.Properties";
    send(kManagerPath, manager, "PrepareForSleep", {true});
    send(kManagerPath, manager, "PrepareForSleep", {false});
    send(kSessionPath, session, "Lock");
    send(kSessionPath, session, "Unlock");
    // The arguments are the interface, the changed values and the names changed without a value.
    // The meaning flips on the way: Active false is expected as a pause, true as a resume.
    send(kSessionPath, properties, "PropertiesChanged", {session, QVariantMap{{"Active", false}}, QStringList{}});
    send(kSessionPath, properties, "PropertiesChanged", {session, QVariantMap{{"Active", true}}, QStringList{}});
    // Two screen savers with different paths and interfaces, both expected under the same source.
    send("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
    send("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", {false});
    using S = PauseEvents::Source;
    EXPECT_EQ(heard.first(8), (std::vector<Event>{{S::sleep, true},
                                                  {S::sleep, false},
                                                  {S::lock, true},
                                                  {S::lock, false},
                                                  {S::session, true},
                                                  {S::session, false},
                                                  {S::screenSaver, true},
                                                  {S::screenSaver, false}}));
}

TEST_F(DBusPause, AnActiveStateChangedWithoutItsValueIsAskedFor)
{
    serveLogind();
    DBusPauseEvents pause(bus, bus, "c7");
    Heard heard(pause);
    ASSERT_TRUE(waitFor([&] { return heard.sessionFound; }));
    // Set before the signal, which names Active but carries no value. Only reading the property
    // back can give false, and so the expected pause.
    session.active_ = false;
    send(kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
         {"org.freedesktop.login1.Session", QVariantMap{}, QStringList{"Active"}});
    // Another interface's properties say nothing.
    send(kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
         {"org.example.Other", QVariantMap{{"Active", true}}, QStringList{}});
    EXPECT_EQ(heard.first(1), (std::vector<Event>{{PauseEvents::Source::session, true}}));
}

TEST_F(DBusPause, WithoutASessionIdTheCallersSessionIsLookedUp)
{
    // logind answers "auto" with the caller's session.
    ASSERT_TRUE(service.registerObject("/org/freedesktop/login1/session/auto", &session,
                                       QDBusConnection::ExportAllProperties));
    serveLogind();
    // Keeps the session id of the environment the test runs in out of the lookup.
    qunsetenv("XDG_SESSION_ID");
    DBusPauseEvents pause(bus, bus);
    Heard heard(pause);
    ASSERT_TRUE(waitFor([&] { return heard.sessionFound; }));
    // The path found is that of "c7", not the "auto" one: the object at "auto" gives its Id as
    // "c7", and the manager turns that into this path.
    EXPECT_EQ(pause.sessionPath(), kSessionPath);
}

TEST_F(DBusPause, WithoutLogindTheScreenSaverStillCounts)
{
    DBusPauseEvents pause(bus, bus, "c7");
    Heard heard(pause);
    // The same interface as in the first test, but on the shorter path.
    send("/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true});
    EXPECT_EQ(heard.first(1), (std::vector<Event>{{PauseEvents::Source::screenSaver, true}}));
    // No logind was served, so the session must stay unfound for another 300 ms after the event.
    EXPECT_FALSE(waitFor([&] { return heard.sessionFound; }, 300));
    EXPECT_TRUE(pause.sessionPath().isEmpty());
}

TEST_F(DBusPause, WithoutABusNothingHappens)
{
    // No connection was ever opened under this name, so Qt gives a disconnected one.
    const QDBusConnection none("peeklid-no-bus");
    DBusPauseEvents pause(none, none);
    Heard heard(pause);
    EXPECT_TRUE(heard.first(1).empty());
}

} // namespace

#include "DBusPauseEventsTest.moc"
