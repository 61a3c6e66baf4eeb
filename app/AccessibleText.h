#pragma once

#include <QString>

class QWidget;

namespace orvanta {

// Each of these changes what the widget says only when it says something else: a screen reader
// hears an event for every call, and the window refreshes its controls at every keystroke.
void setAccessibleNameOf(QWidget* widget, const QString& name);
void setAccessibleDescriptionOf(QWidget* widget, const QString& description);
// `text` from wherever it comes (a file name, a reason the system gave) shown as plain text.
void setPlainToolTip(QWidget* widget, const QString& text);

}  // namespace orvanta
