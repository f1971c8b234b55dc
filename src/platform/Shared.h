#pragma once

#include <QtGlobal>

// The one instance of a component, as the application's composition root built
// it: reachable through the component's shared() for as long as the root's
// registration lives, and never built on demand. Main thread, except where the
// component says otherwise.
template <class T>
class Shared {
public:
    static T& get()
    {
        if (!instance_)
            qFatal("%s used before the application built it", name_);
        return *instance_;
    }
    static T* find() { return instance_; }

    // Makes `instance` the shared one until the registration ends.
    class Registration {
    public:
        explicit Registration(T& instance, const char* name) : previous_(instance_)
        {
            instance_ = &instance;
            name_ = name;
        }
        ~Registration() { instance_ = previous_; }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        T* previous_;
    };

private:
    static inline T* instance_ = nullptr;
    static inline const char* name_ = "a component";
};
