#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ErrorOf.h"
#include "CardDavTestSupport.h"
#include "carddav/CardDavErrors.h"
#include "carddav/CertificateError.h"
#include "core/Error.h"

namespace orvane::carddav {
namespace {

using orvane::test::RadicaleServer;
using orvane::test::RunCommand;
using test::Settings;

TEST(ConnectionSafety, AWrongPasswordStopsAtTheFirst401WithoutShowingIt) {
    RadicaleServer server;
    server.SeedBook("alice", "book");
    CardDavClient client(Settings(server, "", "Wrong-Pa55word"));
    const orvane::Error e = orvane::test::ErrorOf([&] { client.Discover(); });
    EXPECT_EQ(e.Number(), errnum::Authentication);
    EXPECT_EQ(e.Description().find("Wrong-Pa55word"), std::string::npos);
    EXPECT_EQ(client.RequestCount(), 1u) << "no retry after a 401";
}

TEST(ConnectionSafety, PlainHttpToAnotherComputerIsRefusedBeforeAnyConnection) {
    // A documentation address: nothing answers there.
    ConnectionSettings settings = test::AliceSettings("http://192.0.2.1:5232/alice/", "secret");
    const orvane::Error e = orvane::test::ErrorOf([&] { CardDavClient client(settings); });
    EXPECT_EQ(e.Number(), errnum::InsecureUrl);
    EXPECT_NE(e.Description().find("192.0.2.1"), std::string::npos) << e.Description();
    settings.url = "http://user:secret@192.0.2.1/";
    const orvane::Error withPassword = orvane::test::ErrorOf([&] { CardDavClient client(settings); });
    EXPECT_EQ(withPassword.Number(), errnum::InsecureUrl);
    EXPECT_EQ(withPassword.Description().find("secret"), std::string::npos) << withPassword.Description();
}

TEST(ConnectionSafety, AServerThatIsGoneIsANetworkErrorNeverAnEmptyBook) {
    ConnectionSettings settings;
    std::string book;
    {
        RadicaleServer server;
        server.SeedBook("alice", "book");
        settings = Settings(server);
        book = server.BaseUrl() + "alice/book/";
    }  // stopped: nothing listens on its port any more
    CardDavClient client(settings);
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { client.SyncCollection(book, ""); }, [&] { client.ListEtags(book); },
             [&] { client.Get(book + "a.vcf"); }}) {
        const orvane::Error e = orvane::test::ErrorOf([&] { action(); });
        EXPECT_EQ(e.Number(), errnum::Network);
        EXPECT_EQ(e.Description().find("alice-secret"), std::string::npos);
    }
}

class TlsServer : public ::testing::Test {
protected:
    void SetUp() override { server_.SeedBook("alice", "book", "Book"); }
    RadicaleServer server_{RadicaleServer::Options{.tls = true}};
};

TEST_F(TlsServer, TrustedThroughTheExtraCertificateFile) {
    ConnectionSettings settings = Settings(server_);
    settings.caFile = server_.CertificateFile().string();
    CardDavClient client(settings);
    const AddressBookInfo book = client.Discover();
    EXPECT_EQ(book.url, server_.BaseUrl() + "alice/book/");
    EXPECT_EQ(book.url.rfind("https://", 0), 0u);
}

TEST_F(TlsServer, RefusedWithoutItNamingTheCertificatesFingerprint) {
    const std::string printed =
        RunCommand("openssl x509 -noout -fingerprint -sha256 -in '" + server_.CertificateFile().string() + "'");
    const std::string expected = printed.substr(printed.find('=') + 1, 95);  // 32 bytes as AB:CD:...
    ASSERT_EQ(expected.size(), 95u) << printed;

    CardDavClient client(Settings(server_));
    try {
        client.Discover();
        FAIL() << "an untrusted certificate was accepted";
    } catch (const CertificateError& e) {
        EXPECT_EQ(e.Number(), errnum::Certificate);
        EXPECT_EQ(e.Fingerprint(), expected);
        EXPECT_NE(e.Description().find(expected), std::string::npos) << e.Description();
    }
}

// The certificate is made out to 127.0.0.1 only: reached as localhost it is
// refused even though it is trusted, and the refusal names its name.
TEST_F(TlsServer, RefusedWhenItIsForAnotherNameSayingWhichName) {
    ConnectionSettings settings = Settings(server_);
    settings.url = "https://localhost:" + std::to_string(server_.Port()) + "/";
    settings.caFile = server_.CertificateFile().string();
    CardDavClient client(settings);
    try {
        client.Discover();
        FAIL() << "a certificate for another name was accepted";
    } catch (const CertificateError& e) {
        EXPECT_TRUE(e.ForAnotherName());
        EXPECT_NE(e.Description().find("for 127.0.0.1"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find("not for localhost"), std::string::npos) << e.Description();
    }
}

TEST_F(TlsServer, ACertificateFileWithoutACertificateIsRefused) {
    const auto notPem = server_.Folder() / "not-a-certificate.pem";
    RunCommand("echo hello > '" + notPem.string() + "'");
    ConnectionSettings settings = Settings(server_);
    settings.caFile = notPem.string();
    const orvane::Error e = orvane::test::ErrorOf([&] { CardDavClient client(settings); });
    EXPECT_EQ(e.Number(), errnum::CaFile);
}

}  // namespace
}  // namespace orvane::carddav
