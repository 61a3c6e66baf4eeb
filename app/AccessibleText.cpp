#include "AccessibleText.h"

#include <QTextDocument>
#include <QWidget>

namespace orvanta {

void setAccessibleNameOf(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

void setAccessibleDescriptionOf(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() != description) widget->setAccessibleDescription(description);
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    // A tooltip that looks like markup is drawn as markup: this one is always text.
    const QString tip = text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    if (widget->toolTip() != tip) widget->setToolTip(tip);
}

}  // namespace orvanta
