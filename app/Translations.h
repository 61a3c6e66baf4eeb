#pragma once

#include <QString>

#include "base/Message.h"

class QCoreApplication;
class QLocale;

namespace orvanta {

// Installs the window's translation for `locale` and Qt's own, for its dialogs. English, the
// language of the texts themselves, needs neither. Returns whether the window's was found.
bool installTranslations(QCoreApplication& application, const QLocale& locale);

// A sentence of the lower layers, or one of the window's with a count, in the window's
// language; in English as those layers write it where no translation has it.
QString translated(const Message& message);
QString translated(const MessageText& text);

}  // namespace orvanta
