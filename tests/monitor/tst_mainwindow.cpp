// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window adds to its cameras: the slots it shows and hides, what a slot shows
// of its camera's fetch, the status bar, the notice without a selection, "Save Image", the
// scrolling slot panel.

#include "WindowFixture.h"

#include "support/BoxAnswerer.h"
#include "support/FixedClock.h"
#include "platform/CertificatePins.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestCertificates.h"
#include "viewer/ui/ViewerPanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSslSocket>

using namespace fixture;

namespace {

// Port 9 on loopback refuses at once: the slots open without a server.
QList<Camera> cameras(int n)
{
    QList<Camera> list;
    for (int i = 0; i < n; ++i)
        list.append({QStringLiteral("Cam%1").arg(i), QStringLiteral("http://127.0.0.1:9/c%1.jpg").arg(i)});
    return list;
}

QStringList savedFiles(const TempAppFolder &folder)
{
    return QDir(folder.file(QStringLiteral("cam"))).entryList(QDir::Files, QDir::Name);
}

// Every text the window shows: captions, labels, button texts, titles, tool tips, visible
// edit boxes and list items.
QStringList shownTexts(QWidget *root)
{
    QStringList texts{root->windowTitle()};
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        texts << widget->toolTip() << widget->statusTip() << widget->windowTitle();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
        if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && edit->isVisibleTo(root))
            texts << edit->text();
        if (auto *list = qobject_cast<QListWidget *>(widget)) {
            for (int row = 0; row < list->count(); ++row)
                texts << list->item(row)->text();
        }
    }
    texts.removeAll(QString());
    return texts;
}

// Collects every distinct status text while it lives, looking every few milliseconds.
class StatusRecorder
{
public:
    explicit StatusRecorder(MainWindow *window)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, window] {
            const QString text = window->statusText();
            if (!text.isEmpty() && (m_texts.isEmpty() || m_texts.last() != text))
                m_texts.append(text);
        });
        m_timer.start(2);
    }
    QStringList texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void openingShowsTheSlot();
    void listCommandsRespectTheLimit();
    void startCamWithoutSelectionShowsNotice();
    void slotShowsWhatItsCameraReports();
    void progressBarAndStatusFollowTheDownload();
    void stopHidesTheSlotAndTheViewer();
    void autosaveStatusBelongsToTheViewersCamera();
    void saveImage();
    void scrollingShowsTheLastRow();
    void credentialsAreNeverShown();
    void cameraStateIsShown();
    void selfSignedCameraTrustedFromTheViewer();
};

void TestMainWindow::openingShowsTheSlot()
{
    TestWindow w(cameras(3));
    QCOMPARE(w.openSlotCount(), 0);
    QCOMPARE(w.slot(0)->title(), CameraEngine::NeverOpenedCaption);
    w.open(QStringLiteral("Cam1"));
    QCOMPARE(w.openSlotCount(), 1);
    QVERIFY(!w.slot(0)->isHidden());
    QCOMPARE(w.slot(0)->title(), QStringLiteral("Cam1"));
    // The first fetch runs: its indicator shows.
    QVERIFY(w.indicatorShown(0));
}

void TestMainWindow::listCommandsRespectTheLimit()
{
    TestWindow w(cameras(26));
    for (int i = 0; i < 24; ++i)
        w.open(QStringLiteral("Cam%1").arg(i));
    QCOMPARE(w.openSlotCount(), 24);
    w.open(QStringLiteral("Cam24"));
    w.select(QStringLiteral("Cam25"));
    emit w.list()->itemDoubleClicked(w.list()->currentItem());
    control<QPushButton>(w.window.get(), "cmdStartCam")->click();
    QCOMPARE(w.openSlotCount(), 24);
    // A camera already open is not opened again; a double click opens like "Start Cam".
    control<QPushButton>(w.window.get(), "cmdStopAll")->click();
    QCOMPARE(w.openSlotCount(), 0);
    w.select(QStringLiteral("Cam5"));
    emit w.list()->itemDoubleClicked(w.list()->currentItem());
    emit w.list()->itemDoubleClicked(w.list()->currentItem());
    QCOMPARE(w.openSlotCount(), 1);
    QCOMPARE(w.slot(0)->title(), QStringLiteral("Cam5"));
}

void TestMainWindow::startCamWithoutSelectionShowsNotice()
{
    TestWindow w(cameras(1));
    w.list()->clearSelection();
    auto *start = control<QPushButton>(w.window.get(), "cmdStartCam");
    start->click();
    QWidget *notice = w.window->findChild<QWidget *>(QStringLiteral("Form4"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->windowTitle(), QStringLiteral("Oops!"));
    QCOMPARE(control<QLabel>(notice, "Label1")->text(), QStringLiteral("You must first select a cam from the list."));
    QCOMPARE(w.openSlotCount(), 0);
    // Asking again brings the same window forward.
    start->click();
    QCOMPARE(w.window->findChildren<QWidget *>(QStringLiteral("Form4")).size(), 1);
    notice->close();
    QTRY_VERIFY(!w.window->findChild<QWidget *>(QStringLiteral("Form4")));
}

void TestMainWindow::slotShowsWhatItsCameraReports()
{
    TestWindow w(cameras(1));
    w.open(QStringLiteral("Cam0"));
    w.window->show();
    w.window->showSlotInViewer(0);
    const Picture notFound = resourcePicture(QStringLiteral(":/notFound.png"));

    // Where the indicator sits, the slot draws the picture alone unless a fetch runs.
    w.slot(0)->setIndicatorPicture(resourcePicture(QStringLiteral(":/picrefresh.png")));
    const auto indicatorDrawn = [&w] {
        const QWidget *indicator = w.slot(0)->findChild<QWidget *>(QStringLiteral("imgRefresh"));
        const QRect area = indicator->geometry();
        const QImage drawn = w.slot(0)->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint inPicture = w.slotPicture(0)->mapFrom(w.slot(0), area.topLeft());
        return drawn
            != w.slotPicture(0)
                   ->grab(QRect(inPicture, area.size()))
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32);
    };
    w.deliver(0, imageResponse(jpegBytes(64, 48)));
    QVERIFY(!w.indicatorShown(0));
    QVERIFY(!indicatorDrawn());
    QCOMPARE(w.slotPicture(0)->picture().size(), QSize(64, 48));
    auto *viewerPicture = control<ImageControl>(w.window.get(), "imgMain");
    QCOMPARE(viewerPicture->picture().size(), QSize(64, 48));

    // Not a picture: the slot shows the not-found picture, the viewer keeps what it showed.
    w.camera(0)->refresh();
    QVERIFY(w.indicatorShown(0));
    QVERIFY(indicatorDrawn());
    w.deliver(0, "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone</html>");
    QVERIFY(!w.indicatorShown(0));
    QCOMPARE(w.slotPicture(0)->picture().encoded(), notFound.encoded());
    QCOMPARE(viewerPicture->picture().size(), QSize(64, 48));

    // Unreadable: everything keeps what it showed.
    w.camera(0)->refresh();
    w.deliver(0, imageResponse("cut"));
    QVERIFY(!w.indicatorShown(0));
    QCOMPARE(w.slotPicture(0)->picture().encoded(), notFound.encoded());
}

void TestMainWindow::progressBarAndStatusFollowTheDownload()
{
    const QByteArray body(2000, 'x');
    ScriptedHttpServer server;
    server.setScript({Step::send("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 2000\r\n\r\n"),
                      Step::waitMs(500), Step::send(body.left(500)), Step::waitMs(500), Step::send(body.mid(500)),
                      Step::waitMs(500), Step::close()});
    TestWindow w({{QStringLiteral("Yard"), server.url(QStringLiteral("/img/yard.jpg"))}});
    w.open(QStringLiteral("Yard"));
    auto *bar = control<QProgressBar>(w.window.get(), "prgCam", 0);
    QTRY_COMPARE(w.window->statusText(), QStringLiteral("Downloading yard.jpg [25]"));
    QCOMPARE(bar->value(), 25);
    QTRY_COMPARE(w.window->statusText(), QStringLiteral("Downloading yard.jpg [100]"));
    QCOMPARE(bar->value(), 100);
}

void TestMainWindow::stopHidesTheSlotAndTheViewer()
{
    TestWindow w(cameras(5));
    for (int i = 0; i < 5; ++i)
        w.open(QStringLiteral("Cam%1").arg(i));
    w.window->show();
    QTest::mouseClick(w.slotPicture(3), Qt::LeftButton);
    QCOMPARE(w.window->viewerSlot(), 3);
    auto *viewer = control<ViewerPanel>(w.window.get(), "frmMain");
    QVERIFY(viewer->isVisible());
    control<QToolButton>(w.window.get(), "cmdStop", 1)->click();
    QVERIFY(w.slot(1)->isHidden());
    QCOMPARE(w.slot(1)->title(), CameraEngine::StoppedCaption);
    QCOMPARE(w.window->viewerSlot(), 3);
    QVERIFY(viewer->isVisible());
    control<QToolButton>(w.window.get(), "cmdStop", 3)->click();
    QCOMPARE(w.window->viewerSlot(), -1);
    QVERIFY(!viewer->isVisible());
    QVERIFY(!control<QWidget>(viewer, "frmDetails")->isVisible());
    // A reopened slot shows nothing of the camera before until its own picture arrives.
    w.open(QStringLiteral("Cam1"));
    QCOMPARE(w.slot(1)->title(), QStringLiteral("Cam1"));
    QVERIFY(!w.slot(1)->showsCameraPicture());
}

void TestMainWindow::autosaveStatusBelongsToTheViewersCamera()
{
    FixedClock clock(QDateTime(QDate(2013, 3, 27), QTime(3, 54, 30)));
    TestWindow w({{QStringLiteral("Front Door"), QStringLiteral("http://127.0.0.1:9/a.jpg")},
                  {QStringLiteral("Back"), QStringLiteral("http://127.0.0.1:9/b.jpg")}});
    w.open(QStringLiteral("Front Door"));
    w.open(QStringLiteral("Back"));
    control<QCheckBox>(w.window.get(), "chkSave")->click();
    w.window->show();
    w.window->showSlotInViewer(0);
    for (int slot : {0, 1}) {
        w.deliver(slot, imageResponse(jpegBytes(64, 48, Qt::red), "one"));
        w.deliver(slot, imageResponse(jpegBytes(64, 48, Qt::green), "two"));
    }
    QTRY_COMPARE(savedFiles(w.folder).size(), 2);
    const QString path = w.folder.file(QStringLiteral("cam/FrontDoor327201335430AM.jpg"));
    QCOMPARE(w.window->statusText(), QStringLiteral("3:54:30 AM new picture saved as ") + path);
    // The slot shows the picture as saved.
    QCOMPARE(w.slotPicture(0)->picture().encoded(), w.folder.read(QStringLiteral("cam/FrontDoor327201335430AM.jpg")));
}

void TestMainWindow::saveImage()
{
    FixedClock clock(QDateTime(QDate(2020, 1, 2), QTime(13, 5, 9)));
    TestWindow w({{QStringLiteral("Gate"), QStringLiteral("http://127.0.0.1:9/g.jpg")}});
    auto *save = control<QPushButton>(w.window.get(), "cmdSave");
    {
        // Nothing selected: a box explains, nothing is written.
        BoxAnswerer boxes;
        save->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(savedFiles(w.folder).isEmpty());
    }
    w.open(QStringLiteral("Gate"));
    w.deliver(0, imageResponse(jpegBytes(50, 40)));
    w.window->show();
    w.window->showSlotInViewer(0);
    save->click();
    QCOMPARE(savedFiles(w.folder), QStringList{QStringLiteral("Gate12202010509PM.jpg")});
    QVERIFY(w.window->statusText().startsWith(QStringLiteral("1:05:09 PM saved as ")));
    QVERIFY(!w.camera(0)->changed());

    // The cam folder gone: a clear message and nothing written.
    QDir(w.folder.file(QStringLiteral("cam"))).removeRecursively();
    BoxAnswerer boxes;
    save->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(boxes.boxes.first().text.contains(QStringLiteral("could not be saved")));
}

void TestMainWindow::scrollingShowsTheLastRow()
{
    TestWindow w(cameras(24));
    for (int i = 0; i < 24; ++i)
        w.open(QStringLiteral("Cam%1").arg(i));
    w.window->resize(1060, 780);
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    auto *viewport = control<QWidget>(w.window.get(), "picWindowOuter");
    auto visibleIn = [&](int i) {
        const QWidget *frame = w.slot(i);
        return viewport->rect().intersects(QRect(frame->mapTo(viewport, QPoint(0, 0)), frame->size()));
    };
    QVERIFY(visibleIn(0));
    QVERIFY(!visibleIn(23));
    control<QScrollBar>(w.window.get(), "VScroll1")->setValue(18000);
    QCOMPARE(control<QWidget>(w.window.get(), "picWindowInner")->y(), -(18000 + 30) / 15);
    QVERIFY(visibleIn(22));
    QVERIFY(visibleIn(23));
    QVERIFY(!visibleIn(0));
}

void TestMainWindow::credentialsAreNeverShown()
{
    const QByteArray jpeg = jpegBytes(200, 150, Qt::darkYellow);
    const qsizetype quarter = jpeg.size() / 4;
    ScriptedHttpServer server;
    Script script{Step::send("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nLast-Modified: one\r\nContent-Length: "
                             + QByteArray::number(jpeg.size()) + "\r\n\r\n")};
    for (int k = 0; k < 4; ++k)
        script << Step::waitMs(100) << Step::send(k < 3 ? jpeg.mid(k * quarter, quarter) : jpeg.mid(3 * quarter));
    script << Step::waitMs(100) << Step::close();
    server.setScript(script);
    const QString url = QStringLiteral("http://user:secret@127.0.0.1:%1/a%20b/cam.jpg?pwd=hush").arg(server.port());

    TestWindow w({{QStringLiteral("Lobby"), url}});
    control<QCheckBox>(w.window.get(), "chkSave")->setChecked(true);
    w.window->show();
    w.open(QStringLiteral("Lobby"));
    w.window->showSlotInViewer(0);
    StatusRecorder status(w.window.get());
    QTRY_VERIFY_WITH_TIMEOUT(w.slotPicture(0)->hasPicture(), 20000);
    QTest::qWait(20);

    // The credentials go to the camera only, as basic authentication ("user:secret").
    QCOMPARE(server.lastRequest(), QByteArray("GET /a%20b/cam.jpg?pwd=hush HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                              "Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"
                                              "Connection: close\r\nAccept: */*\r\n\r\n"));
    // The download was followed in the status bar, by file name only, its password hidden.
    const QStringList texts = status.texts();
    QVERIFY2(texts.size() >= 2, qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("Downloading cam.jpg?pwd=*** [100]")));
    for (const QString &text : texts) {
        QVERIFY2(!text.contains(QLatin1String("secret")) && !text.contains(QLatin1String("user"))
                     && !text.contains(QLatin1String("hush")),
                 qPrintable(text));
    }

    // A changed picture is saved: the saved-as text names the camera, not the address.
    server.setScript({Step::send(imageResponse(jpeg, "two")), Step::close()});
    w.camera(0)->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(w.window->statusText().contains(QLatin1String(" new picture saved as ")), 20000);

    const QStringList shown = shownTexts(w.window.get()) + status.texts() + QStringList{w.window->statusText()};
    QVERIFY(shown.contains(QStringLiteral("Lobby")));
    for (const QString &text : shown)
        QVERIFY2(!text.contains(QLatin1String("secret")) && !text.contains(QLatin1String("hush")), qPrintable(text));
    QCOMPARE(control<QLabel>(w.window.get(), "lblName")->text(), QStringLiteral("Lobby"));
}

void TestMainWindow::cameraStateIsShown()
{
    FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0)));
    ScriptedHttpServer server;
    server.queueScript({Step::send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"), Step::close()});
    server.setScript({Step::send(imageResponse(jpegBytes(20, 10))), Step::close()});
    TestWindow w({{QStringLiteral("Porch"), server.url(QStringLiteral("/p.jpg?pwd=hush")), QStringLiteral("10")}});
    w.window->show();
    w.open(QStringLiteral("Porch"));
    w.window->showSlotInViewer(0);
    auto *badge = control<QWidget>(w.window.get(), "imgStatus", 0);
    // A failed fetch: marked, and said in the tooltip, the accessible description and the viewer.
    QTRY_VERIFY(badge->isVisible());
    QCOMPARE(w.slot(0)->mark(), SlotView::Mark::Failed);
    const QString failed = w.slot(0)->accessibleDescription();
    QVERIFY2(failed.startsWith(QStringLiteral("Porch\nAddress: http://127.0.0.1:")), qPrintable(failed));
    QVERIFY(failed.contains(QStringLiteral("p.jpg?pwd=***")) && !failed.contains(QStringLiteral("hush")));
    QVERIFY(failed.contains(QStringLiteral("404")));
    QVERIFY(failed.contains(QStringLiteral("No picture yet")));
    QVERIFY(w.slot(0)->toolTip().contains(QStringLiteral("404")));
    QVERIFY(control<QLabel>(w.window.get(), "lblStatus")->text().contains(QStringLiteral("404")));
    // A picture: no mark, its time and age.
    w.camera(0)->refresh();
    QTRY_VERIFY(!badge->isVisible());
    QVERIFY(w.slot(0)->accessibleDescription().contains(QStringLiteral("Last picture: 5/1/2024 8:00:00 AM (0 s ago)")));
    // Older than three intervals: marked as old.
    clock.set(QDateTime(QDate(2024, 5, 1), QTime(8, 0, 31)));
    w.camera(0)->tick();
    QCOMPARE(w.slot(0)->mark(), SlotView::Mark::Stale);
    QVERIFY(badge->isVisible());
    QVERIFY(w.slot(0)->accessibleDescription().contains(QStringLiteral("(31 s ago)")));
}

void TestMainWindow::selfSignedCameraTrustedFromTheViewer()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS backend here");
    TestCertificates certs(TestCertificates::Kind::SelfSigned);
    QVERIFY2(certs.isValid(), qPrintable(certs.errorString()));
    ScriptedHttpServer server;
    server.setTlsConfiguration(certs.serverConfiguration());
    server.setScript({Step::send(imageResponse(jpegBytes(20, 10))), Step::close()});
    TestWindow w({{QStringLiteral("Vault"), QStringLiteral("https://127.0.0.1:%1/v.jpg").arg(server.port())}});
    w.window->show();
    w.open(QStringLiteral("Vault"));
    w.window->showSlotInViewer(0);
    auto *certificate = control<QPushButton>(w.window.get(), "cmdCertificate");
    QTRY_VERIFY(certificate->isVisible());
    certificate->click();
    QWidget *window = w.window->findChild<QWidget *>(QStringLiteral("frmCertificate"));
    QVERIFY(window);
    QVERIFY(control<QLabel>(window, "lblHost")->text().contains(QString::number(server.port())));
    QVERIFY(control<QLabel>(window, "lblFingerprint")->text().contains(
        QString::fromLatin1(CertificatePins::fingerprint(certs.serverCertificate()).left(2))));
    control<QPushButton>(window, "cmdTrust")->click();
    // Trusted: the camera fetches again and shows its picture.
    QTRY_VERIFY(w.slotPicture(0)->hasPicture());
    QVERIFY(!certificate->isVisible());
    QCOMPARE(w.camera(0)->lastOutcome()->kind, FetchOutcomeKind::Picture);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
