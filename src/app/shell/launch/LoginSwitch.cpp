/*
 * Reads the login state once, at construction; afterwards only a changed value reaches the setter,
 * and the signal follows it.
 */
#include "app/shell/launch/LoginSwitch.h"

#include "app/shell/launch/LoginItem.h"

LoginSwitch::LoginSwitch(std::function<bool()> status, std::function<void(bool)> set)
    : set_(std::move(set)), on_(status())
{
}

LoginSwitch::LoginSwitch() : LoginSwitch([] { return LoginItem::enabled(); }, [](bool on) { LoginItem::set(on); }) {}

void LoginSwitch::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    set_(on);
    emit onChanged(on);
}
