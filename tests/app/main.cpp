// Runs the window's test classes: the one named first on the command line, or all of them.
#include <QApplication>
#include <QTest>
#include <cstring>

#include "tests/app/WindowTests.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    const auto& tests = orvanta::test::windowTests();
    if (argc > 1) {
        for (const auto& [name, make] : tests) {
            if (std::strcmp(argv[1], name) != 0) continue;
            argv[1] = argv[0];
            auto test = make();
            return QTest::qExec(test.get(), argc - 1, argv + 1);
        }
    }
    int failed = 0;
    for (const auto& [name, make] : tests) {
        auto test = make();
        failed += QTest::qExec(test.get(), argc, argv) != 0;
    }
    return failed;
}
