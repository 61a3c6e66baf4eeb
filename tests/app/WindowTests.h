#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvanta::test {

// The window's test classes, each run on its own: `app_tests CLASS [Qt Test options]`.
using WindowTestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::vector<std::pair<const char*, WindowTestFactory>>& windowTests() {
    static std::vector<std::pair<const char*, WindowTestFactory>> tests;
    return tests;
}

struct WindowTestRegistration {
    WindowTestRegistration(const char* name, WindowTestFactory factory) {
        windowTests().emplace_back(name, std::move(factory));
    }
};

}  // namespace orvanta::test

#define ORVANTA_WINDOW_TEST(Class)                                          \
    static const orvanta::test::WindowTestRegistration registration##Class( \
        #Class, [] { return std::make_unique<Class>(); });
