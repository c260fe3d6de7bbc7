/*
 * Wraps a QTimer behind Timer and keeps a process-wide set of callbacks that run when the
 * user-interface thread's event loop is about to wait. The timer runs only while it is enabled and
 * its interval is positive; setInterval and setEnabled both go through apply, so the two can be
 * set in either order. IdleHook adds its callback on construction and removes it on destruction.
 * The shared registry connects to the dispatcher's aboutToBlock signal on each add once an
 * application object exists, and it moves the connection if the dispatcher changes.
 */
#include "kadrix/platform/timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <map>

namespace kadrix::platform {

struct Timer::Impl {
    QTimer timer;
    bool enabled = false;
    std::function<void()> handler;

    // Zero stops the timer instead of letting QTimer fire on every loop pass; start on a running
    // timer restarts its countdown.
    void apply() {
        if (enabled && timer.interval() > 0)
            timer.start();
        else
            timer.stop();
    }
};

Timer::Timer() : impl_(std::make_unique<Impl>()) {
    // One second by default; a new Timer stays stopped until setEnabled(true).
    impl_->timer.setInterval(1000);
    // The connection belongs to the QTimer inside Impl and ends with it, so the captured pointer
    // is not used after Impl is gone. The handler is read at each timeout, so setOnTimer can
    // replace it at any time.
    QObject::connect(&impl_->timer, &QTimer::timeout, [impl = impl_.get()] {
        if (impl->handler)
            impl->handler();
    });
}

Timer::~Timer() = default;

void Timer::setInterval(int milliseconds) {
    // Negative values clamp to 0, which apply treats as stopped.
    impl_->timer.setInterval(milliseconds < 0 ? 0 : milliseconds);
    impl_->apply();
}

int Timer::interval() const {
    return impl_->timer.interval();
}

void Timer::setEnabled(bool enabled) {
    impl_->enabled = enabled;
    impl_->apply();
}

bool Timer::enabled() const {
    return impl_->enabled;
}

void Timer::setOnTimer(std::function<void()> handler) {
    impl_->handler = std::move(handler);
}

namespace {

// The hooks run when the user-interface thread's dispatcher is about to wait for events.
class IdleHooks {
  public:
    static IdleHooks& instance() {
        static IdleHooks hooks;
        return hooks;
    }

    // attach runs on every add so that a hook added before the application existed gets connected
    // by a later add. Ids grow by one from 1.
    int add(std::function<void()> hook) {
        attach();
        hooks_.emplace(++lastId_, std::move(hook));
        return lastId_;
    }

    void remove(int id) { hooks_.erase(id); }

  private:
    void attach() {
        QCoreApplication* app = QCoreApplication::instance();
        QAbstractEventDispatcher* dispatcher =
            app ? QAbstractEventDispatcher::instance(app->thread()) : nullptr;
        // Without an application there is no dispatcher yet; when already attached to this one,
        // nothing changes.
        if (!dispatcher || dispatcher == attachedTo_)
            return;
        QObject::disconnect(connection_);
        connection_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                       [this] { run(); });
        attachedTo_ = dispatcher;
    }

    void run() {
        if (running_)
            return;  // a hook that runs a nested loop does not run the hooks again
        running_ = true;
        // Hooks may add or remove hooks: walk by id, looking each one up again.
        for (int id = 0;;) {
            // upper_bound finds the next id after the one just run, so a hook removed mid-walk is
            // skipped and one added with a higher id runs in the same pass.
            auto it = hooks_.upper_bound(id);
            if (it == hooks_.end())
                break;
            id = it->first;
            // Copied before the call because the hook may remove itself, erasing the map entry it
            // lives in.
            std::function<void()> hook = it->second;
            hook();
        }
        running_ = false;
    }

    std::map<int, std::function<void()>> hooks_;
    int lastId_ = 0;
    bool running_ = false;
    QAbstractEventDispatcher* attachedTo_ = nullptr;
    QMetaObject::Connection connection_;
};

}  // namespace

IdleHook::IdleHook(std::function<void()> onIdle)
    : id_(IdleHooks::instance().add(std::move(onIdle))) {}

IdleHook::~IdleHook() {
    IdleHooks::instance().remove(id_);
}

}  // namespace kadrix::platform
