#include "app/models/date_time_values.h"

namespace qvr {

QDateTime ToQDateTime(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

std::optional<TDateTime> FromQDateTime(const QDateTime& value) {
    if (!value.isValid()) return std::nullopt;
    const QDate d = value.date();
    const QTime t = value.time();
    const auto date = TryEncodeDate(d.year(), d.month(), d.day());
    const auto time = TryEncodeTime(t.hour(), t.minute(), t.second(), 0);
    if (!date || !time) return std::nullopt;
    // Days before the zero date-time count back, the time of day forward.
    return *date >= 0 ? *date + *time : *date - *time;
}

}  // namespace qvr
