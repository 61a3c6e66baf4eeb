#include "NamedImage.h"

#include <QLabel>

// The images live in a static library, whose resources are not registered on their own.
static void registerImages() { Q_INIT_RESOURCE(resources); }

namespace orvanta {

QIcon namedImage(const QString& name) {
    static const bool registered = (registerImages(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/images/%1.svg").arg(name));
}

void showNamedImage(QLabel* label, const QString& name) {
    constexpr int kSide = 24;
    label->setPixmap(namedImage(name).pixmap(QSize(kSide, kSide), label->devicePixelRatioF()));
    label->setAccessibleDescription(name);
}

}  // namespace orvanta
