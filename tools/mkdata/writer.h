// Writes the contents of a data folder to disk through the table engine.
#pragma once

#include "sources.h"

namespace mkdata {

// Writes every table, file and folder of `data` into `folder`, which must
// exist. Each table is created, filled, re-opened and compared with what was
// meant to be written, and its header gets the delivery date as last-update
// date. False with a reason in *error on the first failure.
bool writeDataSet(const DataSet& data, const QString& folder, QString* error);

// Sets the last-update date (header bytes 1-3: years since 1900, month, day)
// of a dBASE table file.
bool patchHeaderDate(const QString& dbfPath, const QDate& date, QString* error);

// Makes a new data folder at `target` from the sources in `sourceFolder`. The
// target must not exist or be an empty folder; everything is written into a
// temporary folder beside it first and moved into place only when complete,
// so a failure leaves nothing behind.
bool makeDataFolder(const QString& sourceFolder, const QString& target, QString* error);

} // namespace mkdata
