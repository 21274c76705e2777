// Date-times between the tables (days since 30 December 1899, the time of day as the fraction)
// and Qt's QDateTime, to the second, for the models that show and edit them.
#pragma once

#include <QDateTime>
#include <optional>

#include "engine/datetime.h"

namespace qvr {

QDateTime ToQDateTime(TDateTime value);
// Nothing for an invalid QDateTime.
std::optional<TDateTime> FromQDateTime(const QDateTime& value);

}  // namespace qvr
