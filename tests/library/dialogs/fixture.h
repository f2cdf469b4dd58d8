// The picture dialogs on a temporary data folder with a scripted GUI layer:
// real picture files in "assets\", clicks on the dialogs' own controls, and
// the user's choice in a list made as the list box reports it.
#pragma once

#include "support/seams.h"
#include "library/library.h"
#include "library/scanlink.h"
#include "platform/draw/draw.h"
#include "render/picture_controls.h"
#include "shell/shellwindow.h"
#include "support/datafolder.h"
#include "support/pictures.h"
#include "support/scanhook.h"
#include "support/scripted.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

class PictureDialogsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(P("assets")));
        UseSane(false);
    }

    // SANE with its test backend only (two virtual devices delivering a small
    // black picture), or with no backend at all: no device. SANE reads its
    // configuration folder once a process, its files at every start.
    static void UseSane(bool testDevice)
    {
        static QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        WriteFile(folder.path() + "/dll.conf", testDevice ? "test\n" : "");
        WriteFile(folder.path() + "/test.conf", "number_of_devices 2\nresolution 25.0\nbr_x 40.0\nbr_y 20.0\n");
        ::setenv("SANE_CONFIG_DIR", folder.path().toLocal8Bit().constData(), 1);
        ScanTesting::UseProgramsHelper();
    }

    QString Asset(const QString& name) const { return P("assets/" + name); }
    // A real picture of one colour in "assets\".
    void Picture(const QString& name, QRgb colour = 0xff0000, int w = 8, int h = 6)
    {
        WritePicture(Asset(name), w, h, [colour](int, int) { return colour; });
        ASSERT_TRUE(QFile::exists(Asset(name))) << name.toStdString();
    }
    void Junk(const QString& name, const QByteArray& bytes = "not a picture") { WriteFile(Asset(name), bytes); }
    bool HasAsset(const QString& name) const { return QFile::exists(Asset(name)); }

    static QStringList Entries(PICTURELISTDIALOG* d)
    {
        QStringList out;
        for (int i = 1; i <= d->LIST()->ITEMCOUNT(); ++i)
            out << d->LIST()->GETITEM(i);
        return out;
    }
    // The user picks entry n of the list.
    static void Choose(PICTURELISTDIALOG* d, int n)
    {
        d->LIST()->CURRENTITEMNO(n);
        CONTROLEVENT e;
        e.CONTROL_ = d->LIST();
        e.ID = d->LIST()->CONTROLID();
        e.NAME = d->LIST()->NAME();
        e.NOTIFY = NOTIFYSELCHANGE;
        e.ITEMNO = n;
        d->LISTBOXSELECT(e);
    }
    static void Choose(PICTURELISTDIALOG* d, const QString& name)
    {
        const int n = d->LIST()->FINDITEM(name);
        ASSERT_GT(n, 0) << name.toStdString();
        Choose(d, n);
    }
    // A click on a push button or on a type check box (which toggles it).
    static void Click(WINDOW* d, const QString& control)
    {
        CONTROL* c = d->CONTROLBYNAME(control);
        ASSERT_NE(c, nullptr) << control.toStdString();
        if (auto* b = dynamic_cast<PUSHBUTTON*>(c)) {
            b->CLICK();
            return;
        }
        if (auto* box = dynamic_cast<CHECKBOX*>(c))
            box->CHECKED(!box->CHECKED());
        CONTROLEVENT e;
        e.CONTROL_ = c;
        e.ID = c->CONTROLID();
        e.NAME = c->NAME();
        d->BUTTONCLICK(e);
    }
    // The preview's file name, bare.
    static QString Previewed(PICTURELISTDIALOG* d)
    {
        return QFileInfo(d->PREVIEWPATH()).fileName();
    }
    // A mouse press or a drag at a point of the dialog's canvas.
    static MOUSEEVENT Mouse(QPoint at, int button = MOUSELEFT)
    {
        MOUSEEVENT e;
        e.POSITION = at;
        e.BUTTON = button;
        e.BUTTONS = button;
        return e;
    }

    // Lets the events run until the graphics manager knows whether a
    // scanner is there (the device list comes from a worker thread).
    static void WaitForScanAnswer(DLGIMAGES* d)
    {
        for (int i = 0; i < 6000 && !d->SCANKNOWN(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(d->SCANKNOWN());
    }

    ScriptedGui gui;
};

// A scanner that delivers the pictures it was given, and the errors.
struct FakeScanner : DLGIMAGES::SCANLINK {
    FakeScanner(DLGIMAGES* owner, bool available, QList<PACKEDDIB> pictures, QList<int> errors = {})
        : owner(owner), available(available), pictures(std::move(pictures)), errors(std::move(errors))
    {
    }
    bool AVAILABLE() override { return available; }
    void ACQUIRE() override
    {
        for (int e : errors)
            owner->ONTWAINERROR(e);
        for (const PACKEDDIB& p : pictures)
            owner->ONTWAINDIBACQUIRE(p);
    }
    DLGIMAGES* owner;
    bool available;
    QList<PACKEDDIB> pictures;
    QList<int> errors;
};

inline PACKEDDIB ScannedPicture(QRgb colour = 0x00ff00, int w = 10, int h = 7)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return PACKEDDIB::FromImage(img);
}
