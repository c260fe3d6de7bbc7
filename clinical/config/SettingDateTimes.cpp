/*
 * Converts between a date-time number and the system locale's text for it. settingDateTimeText
 * decodes the number into parts and formats them with the widened short date, plus the zone-free
 * long time unless the time is midnight. settingDateTime parses the text with the same two
 * formats, first date with time and then date alone, and encodes the parts again. Both read the
 * system locale on every call, so a round trip needs the same locale on both sides.
 */
#include "config/SettingDateTimes.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

#include "kadrix/platform/date_time.h"
#include "text/Texts.h"

namespace kadrix::clinical {

namespace {

// The year is widened to four digits so that a stored date reads back as the same date, and the
// time zone is left out.
QString shortDateFormat() {
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // Only a format without four y's is widened, e.g. "dd/MM/yy" becomes "dd/MM/yyyy"; a format
    // that already has "yyyy" would otherwise become eight y's.
    if (!format.contains("yyyy"))
        format.replace("yy", "yyyy");
    return format;
}
QString longTimeFormat() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove('t');
    return format.trimmed();
}

// 0001-01-01 and the day after 9999-12-31, in days since 1899-12-30.
constexpr double FirstDay = -693593;
constexpr double EndDay = 2958466;

}  // namespace

std::optional<std::string> settingDateTimeText(double value) {
    // NaN and infinities fail isfinite, and the range keeps the decoded year within 1 to 9999,
    // which QDate and the widened format can show.
    if (!std::isfinite(value) || value < FirstDay || value >= EndDay)
        return std::nullopt;
    const platform::DateParts p = platform::decodeDateTime(value);
    const QDate date(p.year, p.month, p.day);
    const QTime time(p.hour, p.minute, p.second);
    QString text = QLocale::system().toString(date, shortDateFormat());
    // A value with no time of day gives date-only text, which settingDateTime reads back through
    // its date-only fallback.
    if (time != QTime(0, 0))
        text += " " + QLocale::system().toString(time, longTimeFormat());
    return text.toStdString();
}

std::optional<double> settingDateTime(const std::string& text) {
    const QString stored = QString::fromStdString(trimmed(text));
    QDateTime when =
        QLocale::system().toDateTime(stored, shortDateFormat() + " " + longTimeFormat());
    // Date-only text fails the combined format and is parsed again as a date at midnight.
    if (!when.isValid())
        when = QDateTime(QLocale::system().toDate(stored, shortDateFormat()), QTime(0, 0));
    if (!when.isValid())
        return std::nullopt;
    const QDate d = when.date();
    const QTime t = when.time();
    return platform::encodeDateTime(
        {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
}

}  // namespace kadrix::clinical
