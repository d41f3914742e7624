// A slot's fetch through the real main window over what a camera server may do on
// the wire: https with a test authority, a port in the address, a chunked body
// arriving in pieces, and an address carrying a user name and password.

#include "Form1Fixture.h"

#include "platform/SlotSocket.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestCertificates.h"
#include "viewer/ui/ImageControl.h"
#include "viewer/ui/ViewerPanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTimer>

using namespace fixture;

namespace {

// Every text the window shows: captions, labels, button texts, titles, tool tips,
// visible edit boxes and list items.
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
    explicit StatusRecorder(MainWindow *form)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, form] {
            const QString text = form->statusText();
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

// `piece` with "%1".."%3" replaced by the parts and "%s1".."%s3" ("%S1"..) by their
// sizes in lower-case (upper-case) hex. Only the template is scanned, never the parts.
QByteArray expandPiece(const QByteArray &piece, const QByteArray (&parts)[3])
{
    QByteArray out;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece[i] != '%' || i + 1 >= piece.size()) {
            out += piece[i];
            continue;
        }
        const char kind = piece[i + 1];
        const bool size = (kind == 's' || kind == 'S') && i + 2 < piece.size();
        const int k = (size ? piece[i + 2] : kind) - '1';
        if (k < 0 || k > 2) {
            out += piece[i];
            continue;
        }
        if (size) {
            const QByteArray hex = QByteArray::number(parts[k].size(), 16);
            out += kind == 'S' ? hex.toUpper() : hex;
            i += 2;
        } else {
            out += parts[k];
            i += 1;
        }
    }
    return out;
}

// A loopback port on which nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestForm1Tls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup();
    void httpsCamera_data();
    void httpsCamera();
    void portInTheAddress_data();
    void portInTheAddress();
    void portTextThatIsNoNumber_data();
    void portTextThatIsNoNumber();
    void chunkedBodyInPieces_data();
    void chunkedBodyInPieces();
    void credentialsAreNeverShown();
};

void TestForm1Tls::cleanup()
{
    SlotSocket::setTrustedCaCertificates({});
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestForm1Tls::httpsCamera_data()
{
    QTest::addColumn<QString>("server");     // "tls" or "none"
    QTest::addColumn<QStringList>("names");  // the server certificate's names
    QTest::addColumn<bool>("trusted");       // the test authority added
    QTest::addColumn<bool>("shown");
    const QStringList loopback{QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1")};
    QTest::newRow("authority trusted") << "tls" << loopback << true << true;
    QTest::newRow("authority not trusted") << "tls" << loopback << false << false;
    QTest::newRow("certificate for another host") << "tls" << QStringList{QStringLiteral("DNS:camera.example")}
                                                  << true << false;
    // What the failures above must look like.
    QTest::newRow("connection refused") << "none" << QStringList() << true << false;
}

void TestForm1Tls::httpsCamera()
{
    QFETCH(QString, server);
    QFETCH(QStringList, names);
    QFETCH(bool, trusted);
    QFETCH(bool, shown);
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS backend here");

    const QByteArray jpeg = jpegBytes(48, 36);
    ScriptedHttpServer tls;
    quint16 port = closedPort();
    std::unique_ptr<TestCertificates> certs;
    if (server == QLatin1String("tls")) {
        certs = std::make_unique<TestCertificates>(names);
        QVERIFY2(certs->isValid(), qPrintable(certs->errorString()));
        tls.setTlsConfiguration(certs->serverConfiguration());
        tls.setScript({Step::send(imageResponse(jpeg)), Step::close()});
        port = tls.port();
        if (trusted)
            SlotSocket::addTrustedCaCertificates({certs->caCertificate()});
    }

    TestWindow w({{QStringLiteral("Vault"), QStringLiteral("https://127.0.0.1:%1/cam.jpg").arg(port)}});
    w.form->show();
    w.open(QStringLiteral("Vault"));
    const CameraSlot &slot = w.form->cams[0];
    QVERIFY(slot.camTls);
    QCOMPARE(slot.camPort, port);

    if (shown) {
        QTRY_VERIFY_WITH_TIMEOUT(slot.imgCam->hasPicture(), 20000);
        QCOMPARE(slot.imgCam->picture().encoded(), jpeg);
        QVERIFY(!slot.imgRefresh->isVisibleTo(slot.Frame));
        QCOMPARE(tls.lastRequest(), QByteArray("GET /cam.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                               "Connection: close\r\nAccept: */*\r\n\r\n"));
        return;
    }
    if (server == QLatin1String("tls"))
        QTRY_COMPARE_WITH_TIMEOUT(tls.handshakeFailures(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(slot.wsCam->state(), QAbstractSocket::UnconnectedState, 20000);
    // Events of the failed attempt would be queued by now.
    QCoreApplication::processEvents();
    // Ended as a refused connection ends: indicator still up, no picture, no text, and
    // no request went out.
    QVERIFY(slot.imgRefresh->isVisibleTo(slot.Frame));
    QVERIFY(!slot.imgCam->hasPicture());
    QCOMPARE(w.form->statusText(), QString());
    QVERIFY(tls.lastRequest().isEmpty());
    // The next start tries again.
    if (server == QLatin1String("tls")) {
        w.form->cmdRefresh_Click(0);
        QTRY_COMPARE_WITH_TIMEOUT(tls.handshakeFailures(), 2, 20000);
    }
}

void TestForm1Tls::portInTheAddress_data()
{
    QTest::addColumn<QString>("address");  // %1 is the server's port
    QTest::addColumn<QByteArray>("requestLine");
    QTest::newRow("host, port, path") << "http://127.0.0.1:%1/snap/cam.jpg"
                                      << QByteArray("GET /snap/cam.jpg HTTP/1.1");
    QTest::newRow("no scheme") << "127.0.0.1:%1/cam.jpg" << QByteArray("GET /cam.jpg HTTP/1.1");
    QTest::newRow("port with leading zeros, query") << "HTTP://127.0.0.1:0%1/cam.cgi?res=Hi"
                                                    << QByteArray("GET /cam.cgi?res=Hi HTTP/1.1");
}

void TestForm1Tls::portInTheAddress()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, requestLine);
    const QByteArray jpeg = jpegBytes(20, 10);
    ScriptedHttpServer server;
    server.setScript({Step::send(imageResponse(jpeg)), Step::close()});
    TestWindow w({{QStringLiteral("Dock"), address.arg(server.port())}});
    w.open(QStringLiteral("Dock"));
    QCOMPARE(w.form->cams[0].camPort, server.port());
    QTRY_VERIFY_WITH_TIMEOUT(w.form->cams[0].imgCam->hasPicture(), 20000);
    QCOMPARE(w.form->cams[0].imgCam->picture().encoded(), jpeg);
    QCOMPARE(server.requests().size(), 1);
    // The Host line names the host alone, without the port.
    QCOMPARE(server.lastRequest(), requestLine + "\r\nHost: 127.0.0.1\r\nConnection: close\r\nAccept: */*\r\n\r\n");
}

void TestForm1Tls::portTextThatIsNoNumber_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::newRow("letters") << "http://camera:abc/cam.jpg" << "camera" << "/cam.jpg";
    QTest::newRow("digits then letters") << "http://camera:80a81/x/y.jpg" << "camera" << "/x/y.jpg";
    QTest::newRow("empty") << "http://camera:/cam.jpg" << "camera" << "/cam.jpg";
    QTest::newRow("above 65535") << "camera:70000/cam.jpg" << "camera" << "/cam.jpg";
    QTest::newRow("name in capitals") << "http://CAMERA:cam/Cam.jpg" << "camera" << "/Cam.jpg";
}

void TestForm1Tls::portTextThatIsNoNumber()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(QString, path);
    // Nothing is to reach port 80 of any host: connections go through a proxy on
    // loopback, which reads where the slot asked to go and answers nothing.
    ScriptedHttpServer proxy;
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));

    TestWindow w({{QStringLiteral("Shed"), address}});
    w.open(QStringLiteral("Shed"));
    const CameraSlot &slot = w.form->cams[0];
    QCOMPARE(slot.camHost, host);
    QCOMPARE(slot.camPath, path);
    QCOMPARE(slot.camPort, quint16(80));
    QTRY_COMPARE_WITH_TIMEOUT(proxy.requests().size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(proxy.lastRequest().endsWith("\r\n\r\n"), 20000);
    QVERIFY2(proxy.lastRequest().startsWith("CONNECT " + host.toLatin1() + ":80 "), proxy.lastRequest().constData());
    w.form->cmdStop_Click(0);
}

void TestForm1Tls::chunkedBodyInPieces_data()
{
    // The body after the header, one send per piece; "%1".."%3" stand for the three
    // thirds of the JPEG, "%s1".."%s3" ("%S1"..) for their sizes in hex.
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("transferEncoding");
    QTest::newRow("one chunk per arrival")
        << QList<QByteArray>{"%s1\r\n%1\r\n", "%s2\r\n%2\r\n", "%s3\r\n%3\r\n", "0\r\n\r\n"} << QByteArray("chunked");
    QTest::newRow("size lines and data split across arrivals")
        << QList<QByteArray>{"%s1", "\r\n%1", "\r", "\n%s2\r\n%2\r\n%s3\r", "\n%3\r\n0\r\n", "\r\n"}
        << QByteArray("chunked");
    QTest::newRow("extensions, upper-case hex, trailer, letter case")
        << QList<QByteArray>{"%S1;name=value\r\n%1\r\n", "%S2 \r\n%2\r\n%S3\r\n%3\r\n",
                             "0\r\nX-Checksum: none\r\n\r\n"}
        << QByteArray("Chunked");
}

void TestForm1Tls::chunkedBodyInPieces()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, transferEncoding);
    const QByteArray jpeg = jpegBytes(120, 90, Qt::darkGreen);
    const qsizetype third = jpeg.size() / 3;
    const QByteArray parts[3] = {jpeg.left(third), jpeg.mid(third, third), jpeg.mid(2 * third)};
    Script script{Step::send("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nTransfer-Encoding: " + transferEncoding
                             + "\r\n\r\n"),
                  Step::waitMs(50)};
    for (const QByteArray &piece : pieces)
        script << Step::send(expandPiece(piece, parts)) << Step::waitMs(50);
    script << Step::close();
    ScriptedHttpServer server;
    server.setScript(script);

    TestWindow w({{QStringLiteral("Pier"), server.url(QStringLiteral("/pier.jpg"))}});
    w.open(QStringLiteral("Pier"));
    const CameraSlot &slot = w.form->cams[0];
    QTRY_VERIFY_WITH_TIMEOUT(!slot.imgRefresh->isVisibleTo(slot.Frame), 20000);
    QCOMPARE(server.finishedScripts(), 1);
    QVERIFY(slot.imgCam->hasPicture());
    QCOMPARE(slot.imgCam->picture().encoded(), jpeg);
    QCOMPARE(slot.imgCam->picture().size(), QSize(120, 90));
}

void TestForm1Tls::credentialsAreNeverShown()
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
    const QString url = QStringLiteral("http://user:secret@127.0.0.1:%1/a%20b/cam.jpg").arg(server.port());

    TestWindow w({{QStringLiteral("Lobby"), url}});
    w.form->chkSave->setChecked(true);
    w.form->show();
    w.open(QStringLiteral("Lobby"));
    w.form->imgCam_Click(0);
    const CameraSlot &slot = w.form->cams[0];
    StatusRecorder status(w.form.get());
    QTRY_VERIFY_WITH_TIMEOUT(slot.imgCam->hasPicture(), 20000);
    QTest::qWait(20);

    // The credentials go to the camera only, as basic authentication ("user:secret").
    QCOMPARE(server.lastRequest(), QByteArray("GET /a%20b/cam.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                              "Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"
                                              "Connection: close\r\nAccept: */*\r\n\r\n"));
    // The download was followed in the status bar, by file name only.
    const QStringList texts = status.texts();
    QVERIFY2(texts.size() >= 2, qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("Downloading cam.jpg [100]")));
    for (const QString &text : texts)
        QVERIFY2(!text.contains(QLatin1String("secret")) && !text.contains(QLatin1String("user")), qPrintable(text));

    // A changed picture is saved: the saved-as text names the camera, not the address.
    server.setScript({Step::send(imageResponse(jpeg, "two")), Step::close()});
    w.form->cmdRefresh_Click(0);
    QTRY_VERIFY_WITH_TIMEOUT(w.form->statusText().contains(QLatin1String(" new picture saved as ")), 20000);

    const QStringList shown = shownTexts(w.form.get()) + status.texts() + QStringList{w.form->statusText()};
    QVERIFY(shown.contains(QStringLiteral("Lobby")));
    for (const QString &text : shown)
        QVERIFY2(!text.contains(QLatin1String("secret")), qPrintable(text));
    QCOMPARE(w.form->viewer->lblName->text(), QStringLiteral("Lobby"));
}

QTEST_MAIN(TestForm1Tls)
#include "tst_form1_tls.moc"
