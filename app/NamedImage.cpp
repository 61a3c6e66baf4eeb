#include "NamedImage.h"

#include <QLabel>
#include <QVariant>

#include "AccessibleText.h"

// The images live in a static library, whose resources are not registered on their own.
static void registerImages() { Q_INIT_RESOURCE(resources); }

namespace orvanta {

QIcon namedImage(const QString& name) {
    static const bool registered = (registerImages(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/images/%1.svg").arg(name));
}

void showNamedImage(QLabel* label, const QString& name, const QString& meaning) {
    constexpr int kSide = 24;
    if (label->property("imageName").toString() != name) {
        label->setPixmap(namedImage(name).pixmap(QSize(kSide, kSide), label->devicePixelRatioF()));
        label->setProperty("imageName", name);
    }
    setAccessibleNameOf(label, meaning);
}

}  // namespace orvanta
