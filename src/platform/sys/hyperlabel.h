// HYPERLABEL: the label of a named thing (a table field, a table class, a
// command of a menu or tool bar): its name symbol, caption, description and
// help context. Shared by the table engine and the GUI layer, so that neither
// needs the other's header for it.
#pragma once

#include <QString>

struct HYPERLABEL {
    QString NAME;
    QString CAPTION;
    QString DESCRIPTION;
    QString HELPCONTEXT;
};
