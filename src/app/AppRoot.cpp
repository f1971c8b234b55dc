/*
 * Builds the running application as one object graph: platform services first, then the components
 * that use them, then the shutdown, the delegate and the single-instance link. Declaration order
 * is dependency order, because constructors take references to members built earlier and teardown
 * runs in reverse. Control enters through launch or a request from another copy and goes to the
 * delegate, whose hooks start and drive the components. A quit or a termination signal goes
 * through the shutdown's saves before the parts are taken down or the process ends.
 */
#include "app/AppRoot.h"

#include "activity/Activity.h"
#include "activity/report/ActivityReport.h"
#include "app/buttons/Bubble.h"
#include "cover/Cover.h"
#include "app/hush/Hush.h"
#include "settings/Prefs.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/launch/LoginItem.h"
#include "app/shell/launch/Shutdown.h"
#include "app/shell/launch/SingleInstance.h"
#include "app/shortcuts/HotKeys.h"
#include "platform/files/Defaults.h"
#include "platform/Platform.h"
#include "platform/timing/SerialQueue.h"
#include "platform/Shared.h"
#include "platform/timing/ScaledClock.h"
#include "platform/timing/SystemClock.h"
#include "platform/linux/desktop/DBusPauseEvents.h"
#include "platform/linux/desktop/DesktopNotifications.h"
#include "platform/linux/desktop/MainQueue.h"
#include "platform/linux/sound/MprisMedia.h"
#include "platform/linux/sound/PulseSoundOutput.h"
#include "platform/linux/screens/QtScreens.h"
#include "platform/linux/desktop/TerminationSignal.h"
#include "platform/linux/desktop/VideoDevicePermission.h"
#include "platform/linux/covers/X11CoverBackend.h"
#include "platform/linux/x11/X11WindowActivation.h"
#include "platform/linux/keys/XcbGlobalKeys.h"
#include "platform/linux/keys/XkbKeyboardLayout.h"
#include "platform/linux/camera/GStreamerCameraSystem.h"
#include "platform/linux/camera/GStreamerCaptureBackend.h"
#include "platform/linux/vision/OnDemandDetectors.h"
#include "watcher/identity/prints/ProfileFile.h"
#include "watcher/setup/LogFile.h"
#include "watcher/Watcher.h"
#include "windows/WatchTestWindow.h"
#include "windows/settings/SettingsWindow.h"

#include <QApplication>
#include <QDBusConnection>

#include <cstdio>
#include <cstdlib>

namespace {
// Ids 3 and 7 give "3,7"; no ids give an empty string.
QString idList(const Cover::IDs& ids)
{
    QStringList parts;
    for (uint32_t id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// The watcher's status as a case name, for the running copy's state.
QString statusName(const WatchStatus& status)
{
    switch (status.kind) {
    case WatchStatus::Case::watching: return QStringLiteral("watching");
    case WatchStatus::Case::failed: return QStringLiteral("failed");
    case WatchStatus::Case::off: return QStringLiteral("off");
    case WatchStatus::Case::starting: return QStringLiteral("starting");
    case WatchStatus::Case::noAccess: return QStringLiteral("noAccess");
    case WatchStatus::Case::noCamera: return QStringLiteral("noCamera");
    }
    return {};
}

// Installs the platform services for as long as it lives.
struct PlatformInstall {
    explicit PlatformInstall(const Platform::Services& services) { Platform::install(services); }
    ~PlatformInstall() { Platform::uninstall(); }
};
}

// Members are built in declaration order and destroyed in reverse.
struct AppRoot::Parts {
    Parts(QString socket, QString identity);

    // The platform's real services.
    Defaults defaults{Defaults::standardPath()};
    QtScreens screens;
    MainQueue& mainQueue = MainQueue::shared();
    XcbGlobalKeys globalKeys;
    XkbKeyboardLayout keyboardLayout;
    // Passes on the addresses of the services above, so it must follow them: they exist before the
    // install and outlast the uninstall. Members declared below find the platform installed from
    // their construction to their destruction.
    PlatformInstall platform{{.defaults = &defaults,
                              .screens = &screens,
                              .clock = &SystemClock::shared(),
                              .mainQueue = &mainQueue,
                              .globalKeys = &globalKeys,
                              .keyboardLayout = &keyboardLayout}};
    X11CoverBackend coverBackend;
    PulseSoundOutput sound{mainQueue};
    MprisMedia media{QDBusConnection::sessionBus()};
    VideoDevicePermission cameraPermission;
    // The watcher's queues: the capture's starts and stops, the scene analysis
    // (below the interface's priority), and the frames (as high as allowed).
    SerialQueue cameraQueue{QStringLiteral("peeklid.camera")};
    SerialQueue watchQueue{QStringLiteral("peeklid.watch"), SerialQueue::Priority::lower};
    SerialQueue eyesQueue{QStringLiteral("peeklid.eyes"), SerialQueue::Priority::highest};
    GStreamerCameraSystem cameraSystem{mainQueue};
    // The watcher's time: the system's, unless PEEKLID_WATCH_CLOCK_RATE slows
    // it down for a test that feeds a recorded camera slower than real time.
    ScaledClock watchClock{SystemClock::shared(),
                           ScaledClock::rateFrom(qEnvironmentVariable("PEEKLID_WATCH_CLOCK_RATE"))};
    // The capture and the watcher are given the same clock, so slowing it affects both alike; the
    // cover and the activity store stay on the system clock.
    GStreamerCaptureBackend capture{watchClock};
    DBusPauseEvents pauseEvents{QDBusConnection::systemBus(), QDBusConnection::sessionBus()};
    OnDemandDetectors vision;

    // The components, each registered as its shared instance.
    Prefs prefs{defaults, screens};
    // Declared right after its object, so the registration ends before the object is destroyed.
    // The registrations below follow the same pattern.
    Shared<Prefs>::Registration prefsShared{prefs, "The settings store"};
    Cover cover{prefs, screens, coverBackend, SystemClock::shared(), mainQueue};
    Shared<Cover>::Registration coverShared{cover, "The cover"};
    // Dereferenced by the registration and the watcher just below, so the factory has to return an
    // object. The shutdown later saves this same instance.
    std::unique_ptr<Activity> activity = Activity::makeStandard(SystemClock::shared());
    Shared<Activity>::Registration activityShared{*activity, "The activity store"};
    Watcher watcher{{prefs, cover, *activity, screens, cameraSystem, capture, cameraPermission, pauseEvents,
                     watchClock,
                     {vision.faces(), vision.landmarks(), vision.bodies(), vision.hands(), vision.printer()},
                     {mainQueue, cameraQueue, watchQueue, eyesQueue},
                     LogFile::standardPath(), ProfileFile::standardPath()}};
    Shared<Watcher>::Registration watcherShared{watcher, "The watcher"};
    // Asks the watcher on each call rather than keeping a copy of its answer. The watcher is built
    // earlier and so outlives this callback.
    Hush hush{{prefs, cover, [this] { return watcher.autoBlurred(); }, mainQueue, sound, media}};
    Shared<Hush>::Registration hushShared{hush, "Hush"};
    HotKeys hotKeys{prefs, cover, globalKeys};
    Shared<HotKeys>::Registration hotKeysShared{hotKeys, "The hot keys"};
    Bubble bubble{prefs, cover, screens, mainQueue};
    Shared<Bubble>::Registration bubbleShared{bubble, "The floating buttons"};
    // The window gets the watcher's state and preview plus these callbacks, not the watcher
    // itself. The captured `this` stays usable because the window is destroyed before the watcher.
    WatchTestWindow watchTest{watcher.state(), prefs, watcher.preview(),
                              WatchTestActions{
                                  .setTesting = [this](bool on) { watcher.setTesting(on); },
                                  .markYou = [this](QPointF point) { watcher.markYou(point); },
                                  .markNotYou = [this](QPointF point) { watcher.markNotYou(point); },
                                  .toggleIgnore = [this](QPointF point) { watcher.toggleIgnore(point); },
                                  .bringForward = [](QWidget& window) { X11WindowActivation::bringForward(window); },
                              }};
    Shared<WatchTestWindow>::Registration watchTestShared{watchTest, "The camera test window"};
    // The callbacks act on parts declared above, which outlive this window; showWatchTest, for
    // one, opens the test window built just before it.
    SettingsWindow settingsWindow{SettingsServices{
        .prefs = prefs,
        .cover = cover,
        .screens = screens,
        .hotKeys = hotKeys,
        .watcher = watcher.state(),
        .loginEnabled = [] { return LoginItem::enabled(); },
        .setLogin = [](bool on) { LoginItem::set(on); },
        .openCameraPrivacySettings = [this] { watcher.openCameraPrivacySettings(); },
        .forgetFace = [this] { watcher.forgetFace(); },
        .showWatchTest = [this] { showWatchTest(); },
        .saveReport = [](ReportPeriod period) { ActivityReport::save(period); },
        .beep = [] { QApplication::beep(); },
        .bringForward = [](QWidget& window) { X11WindowActivation::bringForward(window); },
    }};
    Shared<SettingsWindow>::Registration settingsWindowShared{settingsWindow, "The settings window"};

    void showWatchTest() { watchTest.show(); }

    // While the models load (seconds, more under load) the watcher's queue is
    // busy and nothing it keeps has changed: no face was printed yet. A run
    // ended then neither saves the watcher's state nor waits to take it down.
    Shutdown shutdown{{[this] {
                           // Tested when the save runs, not when it is set up, so a run whose
                           // models have finished loading by then does save the watcher.
                           if (!vision.loading())
                               watcher.saveForExit();
                       },
                       [this] { activity->saveIfNeeded(true); }, [this] { hush.restore(); }}};
    // Ends the run by quitting or by a termination signal: the shutdown's
    // saves, then at once when the models are still loading.
    void finishRun();
    // Built before `instance`, although the becomeOnlyCopy hook uses that member, so the hook must
    // not be called from the delegate's own constructor. In teardown `instance` goes first, while
    // the delegate its request handler calls still exists.
    AppDelegate delegate;
    SingleInstance instance;
};

AppRoot::Parts::Parts(QString socket, QString identity)
    : delegate(AppDelegate::Services{prefs, cover, screens, mainQueue, watcher.state()},
               [this] {
                   // This outer lambda is called at once; the hooks it returns are what run later,
                   // acting on the parts as they are at that moment.
                   AppDelegate::Hooks hooks;
                   hooks.becomeOnlyCopy = [this] { instance.listen(); };
                   hooks.startHush = [this] { hush.start(); };
                   hooks.startBubble = [this](std::function<QMenu*(std::optional<uint32_t>)> provider) {
                       bubble.setMenu(std::move(provider));
                       bubble.start();
                   };
                   hooks.reloadHotKeys = [this] { hotKeys.reload(); };
                   hooks.startWatcher = [this] { watcher.start(); };
                   hooks.showSettings = [] { SettingsWindow::show(); };
                   hooks.showWatchTest = [this] { showWatchTest(); };
                   hooks.saveReport = [](ReportPeriod period) { ActivityReport::save(period); };
                   hooks.notify = [](const QString& title, const QString& text) {
                       return DesktopNotifications::send(QDBusConnection::sessionBus(), title, text);
                   };
                   hooks.cameraDenied = [this] {
                       return cameraPermission.status() == CameraPermission::Status::noAccess;
                   };
                   return hooks;
               }()),
      instance(
          std::move(socket), std::move(identity),
          [this](const SingleInstance::Request& request) -> QString {
              // Open and reopen requests go to the delegate and are answered with an empty text; a
              // state request is answered from the cover and the watcher without involving it.
              switch (request.kind) {
              case SingleInstance::Request::Kind::open: delegate.open(request.urls); break;
              case SingleInstance::Request::Kind::reopen: delegate.reopen(); break;
              case SingleInstance::Request::Kind::state:
                  // A reply reads like `pid=4242 blurred=3,7 connected=3,5,7 watch=watching`.
                  // Passing the four values in one arg call fills the places together, so an
                  // inserted value is not itself searched for placeholders.
                  return QStringLiteral("pid=%1 blurred=%2 connected=%3 watch=%4")
                      .arg(QString::number(QCoreApplication::applicationPid()), idList(cover.blurred()),
                           idList(cover.connected()), statusName(watcher.state().status()));
              }
              return {};
          },
          [] { QCoreApplication::quit(); })
{
    // `shutdown` is the context object of both connections, so they are cut when it is destroyed
    // and cannot run finishRun on dead parts.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &shutdown, [this] { finishRun(); });
    QObject::connect(&TerminationSignal::shared(), &TerminationSignal::received, &shutdown, [this] {
        finishRun();
        // While the models load, finishRun ends the process itself and this is not reached;
        // otherwise it returns and the shutdown takes over.
        shutdown.endProcess();
    });
}

void AppRoot::Parts::finishRun()
{
    shutdown.finish();
    if (!vision.loading())
        return;
    // The loading cannot be stopped halfway, and taking the watcher down would
    // wait for it; everything worth keeping was saved by the shutdown.
    std::fflush(nullptr);
    // Skips destructors and exit handlers, and with them the wait for the watcher. It is not
    // guaranteed to write out buffered output either, hence the flush just before.
    std::_Exit(0);
}

// The application object must already exist, since building the parts connects to its quit signal.
// The start hooks wait for launch.
AppRoot::AppRoot(QString socket, QString identity)
    : parts_(std::make_unique<Parts>(std::move(socket), std::move(identity)))
{
}

// Defined here, where Parts is complete, because the unique_ptr must be able to delete it.
AppRoot::~AppRoot() = default;

void AppRoot::launch(const QStringList& urls)
{
    // The delegate's launch steps run before it is asked to open the urls; an empty list skips the
    // opening altogether.
    parts_->delegate.applicationDidFinishLaunching();
    if (!urls.isEmpty())
        parts_->delegate.open(urls);
}
