#pragma once

#include <QIcon>
#include <QString>

class QLabel;

namespace orvanta {

// The application's named images, such as "ok" and "nok", drawn at any scale.
QIcon namedImage(const QString& name);

// Shows the named image in `label`, sharp at the screen's scale. The label's accessible
// description becomes the name.
void showNamedImage(QLabel* label, const QString& name);

}  // namespace orvanta
