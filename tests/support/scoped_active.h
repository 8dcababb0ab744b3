// Installs a platform layer as the process's for the life of the object, then puts the default back.
#pragma once

template <typename Layer, void (*Install)(Layer*)> class ScopedActive
{
public:
    explicit ScopedActive(Layer& layer) { Install(&layer); }
    ~ScopedActive() { Install(nullptr); }
    ScopedActive(const ScopedActive&) = delete;
    ScopedActive& operator=(const ScopedActive&) = delete;
};
