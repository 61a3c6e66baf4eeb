#pragma once

#include <QIcon>
#include <QString>

class QLabel;

namespace orvanta {

// The application's named images, such as "ok" and "nok", drawn at any scale.
QIcon namedImage(const QString& name);

// Shows the named image in `label`, sharp at the screen's scale, and names it `meaning` for a
// screen reader ("Bootloader present: yes"). Only what changes is set anew. The image's name is
// the label's "imageName" property.
void showNamedImage(QLabel* label, const QString& name, const QString& meaning);

}  // namespace orvanta
