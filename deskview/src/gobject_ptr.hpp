// Owning pointers for GObjects and signal connections that disconnect when they go.
#pragma once
#include <glib-object.h>

#include <utility>

namespace deskview::detail {

// Holds one reference: copies add one, destruction drops it.
template <class T>
class GPtr {
public:
    GPtr() = default;
    // Takes over a reference the caller owns (a "transfer full" result).
    static GPtr adopt(T* object) { return GPtr(object); }
    // Adds a reference of its own (a "transfer none" result). Floating references are sunk.
    static GPtr retain(T* object) {
        if (object) g_object_ref_sink(object);
        return GPtr(object);
    }

    GPtr(const GPtr& other) : object_(other.object_) {
        if (object_) g_object_ref(object_);
    }
    GPtr(GPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GPtr& operator=(GPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GPtr() {
        if (object_) g_object_unref(object_);
    }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() {
        GPtr gone;
        std::swap(object_, gone.object_);
    }

private:
    explicit GPtr(T* object) : object_(object) {}
    T* object_ = nullptr;
};

// One signal handler; disconnected on destruction. The instance must outlive the connection
// (the owner keeps a GPtr to it declared before its connections).
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data)
        : instance_(instance), id_(g_signal_connect(instance, signal, callback, data)) {}
    SignalConnection(SignalConnection&& other) noexcept
        : instance_(std::exchange(other.instance_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    SignalConnection& operator=(SignalConnection&& other) noexcept {
        if (this != &other) {
            disconnect();
            instance_ = std::exchange(other.instance_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    ~SignalConnection() { disconnect(); }

    void disconnect() {
        if (instance_ && id_ && g_signal_handler_is_connected(instance_, id_)) g_signal_handler_disconnect(instance_, id_);
        instance_ = nullptr;
        id_ = 0;
    }

private:
    gpointer instance_ = nullptr;
    gulong id_ = 0;
};

}  // namespace deskview::detail
