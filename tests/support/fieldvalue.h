// The value a test reads from a field of the current record. A read that
// failed fails the test, with its cause, and gives an empty value: a test
// that means to see a read fail asks the FieldRead itself (isRead(), cause()).
#pragma once

#include "platform/dbf/dbf.h"

#include <gtest/gtest.h>

#include <QVariant>

inline QVariant FieldValue(const FieldRead& read)
{
    if (const QVariant* value = read.read())
        return *value;
    ADD_FAILURE() << "a field was not read: " << read.cause().toStdString();
    return QVariant();
}

// The text of a character or memo field (a table class's property read), and
// the number of a numeric one; a read that failed fails the test.
inline QString FieldText(const FieldRead& read)
{
    return FieldValue(read).toString();
}
inline double FieldNumber(const FieldRead& read)
{
    return FieldValue(read).toDouble();
}
