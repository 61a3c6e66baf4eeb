/*
 * Loads the window's and Qt's own translation catalogues, and turns a Message into text for
 * display. Lookups go through the translators installed on the application, so text translated
 * before installTranslations runs stays in English. A lookup that finds nothing falls back to
 * Message::english(), and the arguments go in last.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvanta {

bool installTranslations(QCoreApplication& application, const QLocale& locale) {
    // Built into the program's resources, so that a build finds them as the installed program does.
    auto* window = new QTranslator(&application);
    const bool found = window->load(locale, QStringLiteral("orvanta-updater"), QStringLiteral("_"),
                                    QStringLiteral(":/i18n"));
    if (found) {
        QCoreApplication::installTranslator(window);
    } else {
        delete window;
    }
    auto* qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
    return found;
}

QString translated(const Message& message) {
    if (message.text == nullptr) return {};
    const MessageText& text = *message.text;
    // With -1, translate() leaves "%n" alone.
    const int count = message.count >= 0 ? static_cast<int>(message.count) : -1;
    const QString shown = QCoreApplication::translate(text.context, text.text, text.one, count);
    QString untranslated = QString::fromUtf8(text.text);
    // Qt fills in the count even where it has no translation. Without the same step here "3
    // blocks" would be compared with "%n blocks" and pass for a translation.
    if (count >= 0) untranslated.replace(QLatin1String("%n"), QString::number(count));
    // Not translated: English, with its own form for a count of one.
    if (shown == untranslated) return QString::fromStdString(message.english());
    // The count is already in place, so only "%1" to "%9" are filled.
    return QString::fromStdString(fillIn(shown.toStdString(), message.args, -1));
}

QString translated(const MessageText& text) { return translated(orvanta::message(text)); }

}  // namespace orvanta
