// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/CameraAddress.h"

#include <QTest>

class TestFetchAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void encodePath_data();
    void encodePath();
    void requestBytes_data();
    void requestBytes();
    void basicAuthentication_data();
    void basicAuthentication();
    void redact_data();
    void redact();
    void querySecrets_data();
    void querySecrets();
};

void TestFetchAddress::parse_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");

    const auto row = [](const char *name, const QString &address, bool ok, bool tls, const QString &host,
                        int port, const QString &path) {
        QTest::newRow(name) << address << ok << tls << host << port << path;
    };
    const QString none;
    row("mixed case: host lowered, path and query kept", QStringLiteral("http://Cam.Example.COM/Images/Snap.JPG?User=Ab"),
        true, false, "cam.example.com", 80, "/Images/Snap.JPG?User=Ab");
    row("scheme in capitals", "HTTP://Host.Example/X.jpg", true, false, "host.example", 80, "/X.jpg");
    row("https: tls on 443", "https://cam.example/pic.jpg", true, true, "cam.example", 443, "/pic.jpg");
    row("HTTPS in capitals", "HTTPS://Cam.Example/P", true, true, "cam.example", 443, "/P");
    row("https with its own port", "https://cam.example:8443/p", true, true, "cam.example", 8443, "/p");
    row("port 8081", "http://cam.example:8081/snap.jpg", true, false, "cam.example", 8081, "/snap.jpg");
    row("port above 32767", "http://cam.example:32768/s", true, false, "cam.example", 32768, "/s");
    row("port 65535", "http://cam.example:65535/s", true, false, "cam.example", 65535, "/s");
    row("port 65536 -> default", "http://cam.example:65536/s", true, false, "cam.example", 80, "/s");
    row("port 0 -> default", "http://cam.example:0/s", true, false, "cam.example", 80, "/s");
    row("https port 0 -> 443", "https://cam.example:0/s", true, true, "cam.example", 443, "/s");
    row("letters -> default", "http://cam.example:abc/s", true, false, "cam.example", 80, "/s");
    row("empty port -> default", "http://cam.example:/s", true, false, "cam.example", 80, "/s");
    row("signed port -> default", "http://cam.example:+81/s", true, false, "cam.example", 80, "/s");
    row("port with blank -> default", "http://cam.example: 81/s", true, false, "cam.example", 80, "/s");
    row("huge port -> default", "http://cam.example:99999999999999999999/s", true, false, "cam.example", 80, "/s");
    row("leading zeros", "http://cam.example:0081/s", true, false, "cam.example", 81, "/s");
    row("second colon in the port text -> default", "http://h:81:82/s", true, false, "h", 80, "/s");
    row("no scheme: taken whole", "Cam.Example/Pic.JPG", true, false, "cam.example", 80, "/Pic.JPG");
    row("9 characters", "abc.de/xy", true, false, "abc.de", 80, "/xy");
    row("8 characters", "ab.cd/xy", false, false, none, 0, none);
    row("http://a is 8 characters", "http://a", false, false, none, 0, none);
    row("http://a/ is 9", "http://a/", true, false, "a", 80, "/");
    row("https://a: no slash", "https://a", false, false, none, 0, none);
    row("bare host", "http://cam.example", false, false, none, 0, none);
    row("bare host with port", "http://cam.example:81", false, false, none, 0, none);
    row("empty", "", false, false, none, 0, none);
    row("empty host", "http:///x.jpg", true, false, "", 80, "/x.jpg");
    row("userinfo dropped", "http://User:Pass@Cam.Example:8081/p", true, false, "cam.example", 8081, "/p");
    row("@ in the password: last @ wins", "http://u:p@ss@Host/p", true, false, "host", 80, "/p");
    row("@ in the query only", "http://host/p?mail=a@b", true, false, "host", 80, "/p?mail=a@b");
    row("long s is no s", QString::fromUtf16(u"http\u017F://h/x"), true, false, QString::fromUtf16(u"http\u017F"), 80, "//h/x");
    row("other scheme taken whole", "ftp://host/x", true, false, "ftp", 80, "//host/x");
    row("path keeps spaces and controls", QStringLiteral("http://h/a b\r\nX: y"), true, false, "h", 80,
        QStringLiteral("/a b\r\nX: y"));
    row("CR in host", QStringLiteral("http://ho\rst/x"), false, false, none, 0, none);
    row("LF in host", QStringLiteral("http://ho\nst/x"), false, false, none, 0, none);
    row("TAB in host", QStringLiteral("http://ho\tst/x"), false, false, none, 0, none);
    row("NUL in host", QString::fromUtf16(u"http://ho\u0000st/x", 14), false, false, none, 0, none);
    row("DEL in host", QString::fromUtf16(u"http://ho\u007Fst/x"), false, false, none, 0, none);
    row("space in host", "http://ho st/x", false, false, none, 0, none);
    row("CR LF in userinfo only", QStringLiteral("http://a\r\nb@host/x"), true, false, "host", 80, "/x");
}

void TestFetchAddress::parse()
{
    QFETCH(QString, address);
    QFETCH(bool, ok);
    const CameraAddress parsed = parseCameraAddress(address);
    QCOMPARE(parsed.ok, ok);
    if (!ok)
        return;
    QFETCH(bool, tls);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, path);
    QCOMPARE(parsed.tls, tls);
    QCOMPARE(parsed.host, host);
    QCOMPARE(int(parsed.port), port);
    QCOMPARE(parsed.path, path);
}

void TestFetchAddress::encodePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("spaces") << "/my snap shot.jpg" << "/my%20snap%20shot.jpg";
    QTest::newRow("CR LF") << QStringLiteral("/x\r\nHost: evil") << "/x%0D%0AHost:%20evil";
    QTest::newRow("TAB") << QStringLiteral("/a\tb") << "/a%09b";
    QTest::newRow("NUL") << QString::fromUtf16(u"/a\u0000b", 4) << "/a%00b";
    QTest::newRow("ESC and DEL") << QString::fromUtf16(u"/\u001B\u007F") << "/%1B%7F";
    QTest::newRow("already encoded") << "/a%20b%0D" << "/a%20b%0D";
    QTest::newRow("other characters untouched") << QString::fromUtf16(u"/Caf\u00E9?q=\"<>#") << QString::fromUtf16(u"/Caf\u00E9?q=\"<>#");
    QTest::newRow("empty") << "" << "";
}

void TestFetchAddress::encodePath()
{
    QFETCH(QString, path);
    QFETCH(QString, encoded);
    QCOMPARE(encodeRequestPath(path), encoded);
    QCOMPARE(encodeRequestPath(encoded), encoded);
}

void TestFetchAddress::requestBytes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("plain") << "/snap.jpg" << "cam.example"
                           << QByteArray("GET /snap.jpg HTTP/1.1\r\nHost: cam.example\r\nConnection: close\r\n"
                                         "Accept: */*\r\n\r\n");
    QTest::newRow("path spaces") << "/my cam/a b.jpg" << "h"
                                 << QByteArray("GET /my%20cam/a%20b.jpg HTTP/1.1\r\nHost: h\r\nConnection: close\r\n"
                                               "Accept: */*\r\n\r\n");
    QTest::newRow("header injection in path")
        << QStringLiteral("/x HTTP/1.1\r\nX-Evil: 1\r\n\r\n") << "h"
        << QByteArray("GET /x%20HTTP/1.1%0D%0AX-Evil:%201%0D%0A%0D%0A HTTP/1.1\r\nHost: h\r\nConnection: close\r\n"
                      "Accept: */*\r\n\r\n");
    QTest::newRow("control in host encoded") << "/" << QStringLiteral("h\r\nX: 1")
                                             << QByteArray("GET / HTTP/1.1\r\nHost: h%0D%0AX: 1\r\nConnection: close\r\n"
                                                           "Accept: */*\r\n\r\n");
    QTest::newRow("non-ASCII as UTF-8") << QString::fromUtf16(u"/caf\u00E9.jpg") << QString::fromUtf16(u"b\u00FCcher.example")
                                        << QByteArray("GET /caf\xC3\xA9.jpg HTTP/1.1\r\nHost: b\xC3\xBC"
                                                      "cher.example\r\nConnection: close\r\nAccept: */*\r\n\r\n");
}

void TestFetchAddress::requestBytes()
{
    QFETCH(QString, path);
    QFETCH(QString, host);
    QFETCH(QByteArray, request);
    const QByteArray built = buildRequest(path, host);
    QCOMPARE(built, request);
    QCOMPARE(built.count("\r\n"), 5);
    QCOMPARE(built.count('\r'), 5);
    QCOMPARE(built.count('\n'), 5);
}

void TestFetchAddress::basicAuthentication_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("userInfo");
    QTest::addColumn<QByteArray>("authorization");
    // "admin:se cret" and "user:p@ss" in base64.
    QTest::newRow("user and password") << "http://admin:se%20cret@cam.example/x.jpg" << "admin:se%20cret"
                                       << QByteArray("Basic YWRtaW46c2UgY3JldA==");
    QTest::newRow("at sign in the password") << "http://user:p%40ss@cam.example/x.jpg" << "user:p%40ss"
                                             << QByteArray("Basic dXNlcjpwQHNz");
    QTest::newRow("raw at sign: the last one ends the userinfo") << "http://user:p@ss@cam.example/x.jpg"
                                                                 << "user:p@ss" << QByteArray("Basic dXNlcjpwQHNz");
    QTest::newRow("no userinfo") << "http://cam.example/x.jpg" << QString() << QByteArray();
}

// Credentials before "@" go out as HTTP basic authentication in one extra header
// line, never as extra lines of their own, whatever they hold.
void TestFetchAddress::basicAuthentication()
{
    QFETCH(QString, address);
    QFETCH(QString, userInfo);
    QFETCH(QByteArray, authorization);
    const CameraAddress parsed = parseCameraAddress(address);
    QVERIFY(parsed.ok);
    QCOMPARE(parsed.host, QStringLiteral("cam.example"));
    QCOMPARE(parsed.userInfo, userInfo);
    QCOMPARE(basicAuthorization(parsed.userInfo), authorization);
    const QByteArray request = buildRequest(parsed.path, parsed.host, basicAuthorization(parsed.userInfo));
    if (authorization.isEmpty()) {
        QCOMPARE(request, buildRequest(parsed.path, parsed.host));
    } else {
        QCOMPARE(request, QByteArray("GET /x.jpg HTTP/1.1\r\nHost: cam.example\r\nAuthorization: ") + authorization
                              + "\r\nConnection: close\r\nAccept: */*\r\n\r\n");
    }
    const QByteArray injected = buildRequest(QStringLiteral("/"), QStringLiteral("h"),
                                             basicAuthorization(QStringLiteral("a\r\nX-Evil: 1:b")));
    QCOMPARE(injected.count("\r\n"), 6);
}

void TestFetchAddress::redact_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user and password") << "http://user:secret@Cam.Example/x.jpg" << "http://Cam.Example/x.jpg";
    QTest::newRow("@ in password, port kept") << "https://a:b@c@host:81/p?q=x@y" << "https://host:81/p?q=x@y";
    QTest::newRow("no userinfo") << "http://cam.example/a@b.jpg" << "http://cam.example/a@b.jpg";
    QTest::newRow("no scheme") << "user:pw@host/x" << "host/x";
    QTest::newRow("bare authority") << "http://u:p@host" << "http://host";
    QTest::newRow("other scheme") << "ftp://u:p@h/f" << "ftp://h/f";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("path only") << "/p@x" << "/p@x";
    QTest::newRow("userinfo before and after a scheme") << "eba@http3://cat:pw@so@/x" << "http3:///x";
}

void TestFetchAddress::querySecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("camera query") << "http://cam/snap.cgi?user=admin&pwd=s3cret&res=hi"
                                  << "http://cam/snap.cgi?user=***&pwd=***&res=hi";
    QTest::newRow("every name, any case") << "x?USER=a&UserName=b&Pass=c&password=d&PASSWD=e&token=f&Key=g&auth=h&sid=i"
                                          << "x?USER=***&UserName=***&Pass=***&password=***&PASSWD=***&token=***"
                                             "&Key=***&auth=***&sid=***";
    QTest::newRow("percent-encoded name, semicolons") << "snap.jpg?p%61ss=x;size=2;key=k"
                                                       << "snap.jpg?p%61ss=***;size=2;key=***";
    QTest::newRow("names that only contain a secret word") << "a?userid=7&monkey=2&passage=3"
                                                            << "a?userid=7&monkey=2&passage=3";
    QTest::newRow("empty value, no value, empty name") << "a?pwd=&token&=x&&" << "a?pwd=&token&=x&&";
    QTest::newRow("value holding =, fragment kept") << "a?pwd=a=b#pwd=c" << "a?pwd=***#pwd=c";
    QTest::newRow("no query") << "http://cam/pwd=1" << "http://cam/pwd=1";
    QTest::newRow("file name of a status text") << "cam.cgi?user=ann&pwd=x" << "cam.cgi?user=***&pwd=***";
}

void TestFetchAddress::querySecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(redactQuerySecrets(text), shown);
    QCOMPARE(redactQuerySecrets(shown), shown);
    QCOMPARE(addressForDisplay(QStringLiteral("http://u:pw@host/") + text), QStringLiteral("http://host/") + shown);
}

void TestFetchAddress::redact()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(redactAddress(address), shown);
    const CameraAddress before = parseCameraAddress(address);
    const CameraAddress after = parseCameraAddress(shown);
    // For the addresses the parser knows, the redacted text fetches the same picture.
    const bool http = address.startsWith(QLatin1StringView("http://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1StringView("https://"), Qt::CaseInsensitive);
    if (http && before.ok && shown.size() > 8) {
        QVERIFY(after.ok);
        QCOMPARE(after.host, before.host);
        QCOMPARE(after.port, before.port);
        QCOMPARE(after.path, before.path);
    }
}

QTEST_GUILESS_MAIN(TestFetchAddress)
#include "tst_fetchaddress.moc"
