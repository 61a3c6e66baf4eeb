#pragma once

#include <QCoreApplication>
#include <QString>

class QLabel;

namespace orvanta {

// The square beside the path field (`FilenamePic`): green with a check mark while the path names
// an existing file system entry, red with a cross while it does not, and blank while the field is
// empty. The mark tells the two apart without their colours, and a screen reader hears what it
// means in the user's language.
class PathIndicator {
    Q_DECLARE_TR_FUNCTIONS(PathIndicator)

public:
    explicit PathIndicator(QLabel* square);

    void follow(const QString& path);

private:
    enum class Shown { None, Empty, Exists, Missing };

    QLabel* square_;
    Shown shown_ = Shown::None;
};

}  // namespace orvanta
