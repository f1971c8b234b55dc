/*
 * Keeps the settings in members that are filled once from the user defaults and written back by
 * the setters. Loading tolerates missing or malformed values: each reader yields a fallback, and
 * numbers with a range are clamped. A setter assigns its member, then save() writes the key and
 * emits changed(). Shortcuts and button spots have no member and are read from the store at each
 * call. choose() and blur() add the rules for picking screens and for turning a strength into blur
 * layers.
 */
#include "settings/Prefs.h"

#include "platform/files/Defaults.h"
#include "platform/Shared.h"
#include "platform/screens/Screens.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

// An integral value of a stored number, kept inside `int` so clamping never overflows.
int integerOf(double number)
{
    // NaN would pass through the clamp below, and converting it to int is undefined.
    if (!std::isfinite(number))
        return 0;
    // Cuts toward zero, so 70.9 gives 70 and -3.7 gives -3; 1e12 ends at 2147483647.
    return static_cast<int>(std::clamp(std::trunc(number), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

// Reads a setting the way the user defaults' integer reader does: numbers,
// Booleans and numeric texts count; anything else is 0.
int readInteger(const std::optional<QJsonValue>& value)
{
    if (!value)
        return 0;
    if (value->isDouble())
        return integerOf(value->toDouble());
    if (value->isBool())
        return value->toBool() ? 1 : 0;
    if (value->isString()) {
        bool ok = false;
        const double parsed = value->toString().trimmed().toDouble(&ok);
        // "70.9" reads as 70 and "abc" as 0. load() clamps afterwards, so an unreadable strength
        // becomes 10, not the default 70.
        return ok ? integerOf(parsed) : 0;
    }
    return 0;
}

bool readBool(const std::optional<QJsonValue>& value, bool absent)
{
    // `absent` covers only a missing value; one that is present but of another type, such as an
    // array, falls through to false.
    if (!value)
        return absent;
    if (value->isBool())
        return value->toBool();
    if (value->isDouble())
        return value->toDouble() != 0;
    if (value->isString()) {
        const QString text = value->toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") || text.toInt() != 0;
    }
    return false;
}

QString readText(const std::optional<QJsonValue>& value)
{
    return value && value->isString() ? value->toString() : QString();
}

// An array whose elements are all numbers; nothing otherwise.
std::optional<std::vector<double>> readNumbers(const QJsonValue& value)
{
    // All or nothing: one element that is no number rejects the whole array. An empty array is
    // still a result, an empty list, and shortcut() depends on telling that from nothing.
    if (!value.isArray())
        return std::nullopt;
    std::vector<double> numbers;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isDouble())
            return std::nullopt;
        numbers.push_back(element.toDouble());
    }
    return numbers;
}

// The spots are kept in the order they were added.
void keepNewest(std::vector<Prefs::Spot>& spots)
{
    // The newest are at the end, so the surplus goes from the front: of 1003 spots the first 3 are
    // erased. Without the size check, end() minus the limit would point before begin().
    if (spots.size() > Prefs::maxIgnoredSpots)
        spots.erase(spots.begin(), spots.end() - static_cast<std::ptrdiff_t>(Prefs::maxIgnoredSpots));
}

QString spotKey(uint32_t displayID) { return QStringLiteral("buttonSpot.") + QString::number(displayID); }

QString shortcutKey(ShortcutAction action) { return QStringLiteral("shortcut.") + ShortcutActionInfo::name(action); }

} // namespace

Prefs& Prefs::shared() { return Shared<Prefs>::get(); }

Prefs::Prefs(Defaults& defaults, Screens& screens) : d_(defaults), screens_(screens)
{
    // Registered before anything is read. migrate() then runs ahead of load(), so the sensitivity
    // it rewrites is the one that gets loaded.
    d_.registerDefaults(QJsonObject{
        {QStringLiteral("strength"), 70},
        {QStringLiteral("style"), QStringLiteral("dark")},
        {QStringLiteral("animations"), true},
        {QStringLiteral("buttonOn"), true},
        {QStringLiteral("buttonEveryScreen"), true},
        {QStringLiteral("buttonSize"), 1},
        {QStringLiteral("idleOpacity"), 60},
        {QStringLiteral("hotkeyOn"), true},
        {QStringLiteral("muteSound"), true},
        {QStringLiteral("pauseMedia"), true},
        {QStringLiteral("resumeMedia"), true},
        {QStringLiteral("watchOn"), false},
        {QStringLiteral("watchSensitivity"), QStringLiteral("maximum")},
        {QStringLiteral("watchShowAgain"), true},
        {QStringLiteral("watchWink"), true},
    });
    migrate();
    load();
}

uint32_t Prefs::toUInt32(double number)
{
    if (!std::isfinite(number))
        return 0;
    // Clamp into int64 first so the conversion is defined, then wrap like a
    // 32-bit truncation (-1 gives 4294967295).
    const double whole = std::clamp(std::trunc(number), -9.2e18, 9.2e18);
    // The 9.2e18 bound lies just inside the int64 range. The unsigned steps keep the low 32 bits,
    // so 4294967301 gives 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(whole)));
}

void Prefs::migrate()
{
    const QString marker = QStringLiteral("watchSensitivityV2");
    // The marker makes the rewrite happen once; without it, each start would turn a chosen
    // "balanced" back into "maximum".
    if (d_.hasStored(marker))
        return;
    d_.set(marker, true);
    const QString key = QStringLiteral("watchSensitivity");
    const QString old = readText(d_.object(key));
    // Only "careful" becomes "strict". Anything else, a missing or unknown text included, becomes
    // "maximum".
    d_.set(key, old == QLatin1String("careful") ? QStringLiteral("strict") : QStringLiteral("maximum"));
}

// Assigns the members directly instead of through the setters, so loading writes nothing back and
// emits nothing. A value corrected here stays uncorrected in the store until its setter runs.
void Prefs::load()
{
    // A stored 500 is loaded as 200, and a stored 3 as 10.
    strength_ = std::clamp(readInteger(d_.object(QStringLiteral("strength"))), 10, 200);
    look_ = LookInfo::fromName(readText(d_.object(QStringLiteral("style")))).value_or(Look::dark);
    animations_ = readBool(d_.object(QStringLiteral("animations")), true);
    blurScope_ = BlurScopeInfo::fromName(readText(d_.object(QStringLiteral("blurScope")))).value_or(BlurScope::all);

    // Stays empty when nothing is stored or when an element is no number; choose() later replaces
    // an empty selection.
    chosenScreens_.clear();
    if (auto stored = d_.object(QStringLiteral("chosenScreens")))
        if (auto numbers = readNumbers(*stored))
            for (double n : *numbers)
                chosenScreens_.push_back(toUInt32(n));

    buttonOn_ = readBool(d_.object(QStringLiteral("buttonOn")), true);
    buttonEveryScreen_ = readBool(d_.object(QStringLiteral("buttonEveryScreen")), true);
    buttonSize_ = std::clamp(readInteger(d_.object(QStringLiteral("buttonSize"))), 0, 2);
    idleOpacity_ = std::clamp(readInteger(d_.object(QStringLiteral("idleOpacity"))), 20, 100);
    muteSound_ = readBool(d_.object(QStringLiteral("muteSound")), true);
    pauseMedia_ = readBool(d_.object(QStringLiteral("pauseMedia")), true);
    resumeMedia_ = readBool(d_.object(QStringLiteral("resumeMedia")), true);
    watchOn_ = readBool(d_.object(QStringLiteral("watchOn")), false);
    watchSensitivity_ = WatchSensitivityInfo::fromName(readText(d_.object(QStringLiteral("watchSensitivity"))))
                            .value_or(WatchSensitivity::maximum);
    watchShowAgain_ = readBool(d_.object(QStringLiteral("watchShowAgain")), true);
    watchCamera_ = readText(d_.object(QStringLiteral("watchCamera")));

    const auto cameraScreen = d_.object(QStringLiteral("watchCameraScreen"));
    // 0 means that no screen number is stored. Unlike the integer settings, a numeric text is not
    // accepted here.
    watchCameraScreen_ = cameraScreen && cameraScreen->isDouble() ? toUInt32(cameraScreen->toDouble()) : 0;

    watchIgnored_.clear();
    if (auto stored = d_.object(QStringLiteral("watchIgnored")); stored && stored->isArray()) {
        // Collected aside first, because one element that is not a list of numbers discards all
        // spots. A list of numbers with a length other than 5 is only skipped: [[1,2,3,4,5],[1,2]]
        // keeps the first, [[1,2,3,4,5],["x"]] keeps none.
        std::vector<std::vector<double>> inner;
        bool valid = true;
        for (const QJsonValue& element : stored->toArray()) {
            auto numbers = readNumbers(element);
            if (!numbers) {
                valid = false;
                break;
            }
            inner.push_back(std::move(*numbers));
        }
        if (valid)
            for (const auto& numbers : inner)
                if (numbers.size() == 5)
                    watchIgnored_.push_back({numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]});
        // The stored list may be longer than the limit, so it is cut here as well as in the
        // setter.
        keepNewest(watchIgnored_);
    }

    watchLog_ = readBool(d_.object(QStringLiteral("watchLog")), false);
    watchWink_ = readBool(d_.object(QStringLiteral("watchWink")), true);
}

void Prefs::save(const QString& key, const QJsonValue& value)
{
    // Written before the signal, and the setters assign their member before calling this, so an
    // observer finds the new value both in the getter and in the store.
    d_.set(key, value);
    emit changed(key);
}

void Prefs::setStrength(int value)
{
    // Kept as given: the range 10 to 200 is applied by load() and again inside blur(), not here.
    strength_ = value;
    save(QStringLiteral("strength"), value);
}

void Prefs::setLook(Look value)
{
    look_ = value;
    save(QStringLiteral("style"), LookInfo::name(value));
}

void Prefs::setAnimations(bool value)
{
    animations_ = value;
    save(QStringLiteral("animations"), value);
}

void Prefs::setBlurScope(BlurScope value)
{
    blurScope_ = value;
    save(QStringLiteral("blurScope"), BlurScopeInfo::name(value));
}

void Prefs::setChosenScreens(std::vector<uint32_t> value)
{
    chosenScreens_ = std::move(value);
    QJsonArray array;
    // Widened to a signed 64-bit number so that an id above 2147483647 stays positive in the JSON;
    // load() turns it back with toUInt32().
    for (uint32_t id : chosenScreens_)
        array.append(static_cast<qint64>(id));
    save(QStringLiteral("chosenScreens"), array);
}

void Prefs::setButtonOn(bool value)
{
    buttonOn_ = value;
    save(QStringLiteral("buttonOn"), value);
}

void Prefs::setButtonEveryScreen(bool value)
{
    buttonEveryScreen_ = value;
    save(QStringLiteral("buttonEveryScreen"), value);
}

void Prefs::setButtonSize(int value)
{
    buttonSize_ = value;
    save(QStringLiteral("buttonSize"), value);
}

void Prefs::setIdleOpacity(int value)
{
    idleOpacity_ = value;
    save(QStringLiteral("idleOpacity"), value);
}

void Prefs::setMuteSound(bool value)
{
    muteSound_ = value;
    save(QStringLiteral("muteSound"), value);
}

void Prefs::setPauseMedia(bool value)
{
    pauseMedia_ = value;
    save(QStringLiteral("pauseMedia"), value);
}

void Prefs::setResumeMedia(bool value)
{
    resumeMedia_ = value;
    save(QStringLiteral("resumeMedia"), value);
}

void Prefs::setWatchOn(bool value)
{
    watchOn_ = value;
    save(QStringLiteral("watchOn"), value);
}

void Prefs::setWatchSensitivity(WatchSensitivity value)
{
    watchSensitivity_ = value;
    save(QStringLiteral("watchSensitivity"), WatchSensitivityInfo::name(value));
}

void Prefs::setWatchShowAgain(bool value)
{
    watchShowAgain_ = value;
    save(QStringLiteral("watchShowAgain"), value);
}

void Prefs::setWatchCamera(QString value)
{
    watchCamera_ = std::move(value);
    // Saves the member, because `value` has been moved from by now.
    save(QStringLiteral("watchCamera"), watchCamera_);
}

void Prefs::setWatchCameraScreen(uint32_t value)
{
    watchCameraScreen_ = value;
    save(QStringLiteral("watchCameraScreen"), static_cast<qint64>(value));
}

void Prefs::setWatchIgnored(std::vector<Spot> value)
{
    watchIgnored_ = std::move(value);
    // Cut before the JSON is built, so the getter and the store hold the same spots.
    keepNewest(watchIgnored_);
    QJsonArray spots;
    for (const Spot& spot : watchIgnored_)
        spots.append(QJsonArray{spot[0], spot[1], spot[2], spot[3], spot[4]});
    save(QStringLiteral("watchIgnored"), spots);
}

void Prefs::setWatchLog(bool value)
{
    watchLog_ = value;
    save(QStringLiteral("watchLog"), value);
}

void Prefs::setWatchWink(bool value)
{
    watchWink_ = value;
    save(QStringLiteral("watchWink"), value);
}

// The stored array has three meanings: two numbers are a shortcut, an empty array is a shortcut
// the user removed, and no usable array leads to the default.
std::optional<Shortcut> Prefs::shortcut(ShortcutAction action) const
{
    if (auto stored = d_.object(shortcutKey(action)))
        if (auto numbers = readNumbers(*stored)) {
            // The empty array written by setShortcut() ends here, which keeps a removed shortcut
            // from coming back as the default. Other wrong lengths are treated the same way.
            if (numbers->size() != 2)
                return std::nullopt;
            return Shortcut{toUInt32((*numbers)[0]), toUInt32((*numbers)[1])};
        }
    // A stored false in "hotkeyOn" suppresses only the default of toggle; a stored shortcut has
    // already been returned above.
    if (action == ShortcutAction::toggle) {
        const auto hotkeyOn = d_.object(QStringLiteral("hotkeyOn"));
        if (hotkeyOn && hotkeyOn->isBool() && !hotkeyOn->toBool())
            return std::nullopt;
    }
    return ShortcutActionInfo::defaultShortcut(action);
}

void Prefs::setShortcut(std::optional<Shortcut> shortcut, ShortcutAction action)
{
    // Left empty when there is no shortcut. Writing the empty array, not skipping the write, is
    // what records the removal.
    QJsonArray array;
    if (shortcut) {
        array.append(static_cast<qint64>(shortcut->keyCode));
        array.append(static_cast<qint64>(shortcut->modifiers));
    }
    d_.set(shortcutKey(action), array);
    // Observers get one common key for all actions, not the key just written, which is why save()
    // is not used.
    emit changed(QStringLiteral("shortcuts"));
}

std::pair<double, double> Prefs::buttonSpot(uint32_t displayID) const
{
    // A screen without a well-formed spot of its own takes the roaming button's spot, which itself
    // falls back to (1.0, 0.62).
    if (auto stored = d_.object(spotKey(displayID)))
        if (auto numbers = readNumbers(*stored); numbers && numbers->size() == 2)
            return {(*numbers)[0], (*numbers)[1]};
    return {buttonSide(), buttonDown()};
}

void Prefs::setButtonSpot(uint32_t displayID, double side, double down)
{
    // Written without a signal, so observers of changed() do not hear of a moved button.
    d_.set(spotKey(displayID), QJsonArray{side, down});
}

double Prefs::buttonSide() const
{
    const auto stored = d_.object(QStringLiteral("buttonSide"));
    return stored && stored->isDouble() ? stored->toDouble() : 1.0;
}

double Prefs::buttonDown() const
{
    const auto stored = d_.object(QStringLiteral("buttonDown"));
    return stored && stored->isDouble() ? stored->toDouble() : 0.62;
}

void Prefs::choose(BlurScope scope)
{
    if (scope == BlurScope::chosen) {
        const auto screens = screens_.list();
        std::set<uint32_t> connected;
        // Screens without a display id cannot be chosen, so they do not count as connected here.
        for (const auto& screen : screens)
            if (screen.displayID)
                connected.insert(*screen.displayID);
        // Chosen ids that are not connected are ignored for the test but stay in the stored list
        // if it is kept.
        std::set<uint32_t> chosen;
        for (uint32_t id : chosenScreens_)
            if (connected.count(id))
                chosen.insert(id);
        // With screens 1 and 2 connected, a stored {7} leaves nothing and {1, 2} leaves all, so
        // both are replaced by the one screen picked below. {1, 7} leaves {1} and is kept as it
        // is.
        if (chosen.empty() || chosen == connected) {
            std::optional<uint32_t> pick = screens_.screenUnderPointer();
            // Without a screen under the pointer the first one listed serves. If that has no id
            // either, the selection stays unchanged.
            if (!pick && !screens.empty())
                pick = screens.front().displayID;
            if (pick)
                setChosenScreens({*pick});
        }
    }
    // Set last, so an observer of "blurScope" already sees the adjusted screens.
    setBlurScope(scope);
}

std::pair<int, int> Prefs::blur(int strength)
{
    const int s = std::clamp(strength, 10, 200);
    // One layer is enough up to 100, with a radius that grows evenly: 10 gives 24, 70 gives 168
    // and 100 gives 240.
    if (s <= 100)
        return {1, static_cast<int>(std::lround((s - 10) * 2.4 + 24))};
    // The total radius runs on from 240 at strength 100 to 480 at 200, and is shared out so that
    // no layer exceeds 240.
    const double total = ((s - 100) / 100.0 + 1) * 240;
    // Stacked Gaussian blurs add by their squares, so n layers of radius r act like r times the
    // root of n. Strength 150 has a total of 360; (360 / 240)² is 2.25, hence 3 layers of 208.
    // Strength 200 gives 4 layers of 240. The small subtraction stops a rounding error just above
    // a whole number from adding a layer.
    const int layers = std::clamp(static_cast<int>(std::ceil(std::pow(total / 240, 2) - 0.0001)), 2, 4);
    return {layers, static_cast<int>(std::lround(total / std::sqrt(double(layers))))};
}
