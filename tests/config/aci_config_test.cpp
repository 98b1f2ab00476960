// Application configuration files as read: what a good file gives, why a bad
// one is refused, and that nothing a file names is fetched.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "config/aci_config.h"
#include "tests/fixtures/metafile_builder.h"

namespace {

using Names = std::vector<std::string>;

std::string document(const std::string& body)
{
    return "<webcgmConfig>\n" + body + "\n</webcgmConfig>\n";
}

// Uses every item once and gives caps, dash caps and joins differing numbers between line and
// edge, so that values stored on the wrong side show. The default attributes are in mixed order,
// edge join first, which must be accepted.
TEST(AciConfig, AFullFileGivesEveryItem)
{
    std::string error;
    const auto config = aci::parseConfig(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE webcgmConfig PUBLIC \"-//OASIS//DTD WebCGM 2.1 Config//EN\"\n"
        "  \"http://docs.oasis-open.org/webcgm/v2.1/webcgmConfig21.dtd\">\n"
        "<webcgmConfig xml:lang=\"en\">\n"
        "  <!-- a comment -->\n"
        "  <fontMap defaultFont=\"'Times New Roman', serif\">\n"
        "    <substitution cgmFont=\"Bogus\" mapList=\"BogusNoMatch, Times  Roman ,Courier\"/>\n"
        "    <substitution cgmFont=\"Helvetica\" mapList='\"Courier New\"' forceSubstitution=\"true\"/>\n"
        "  </fontMap>\n"
        "  <defaultAttributes>\n"
        "    <edgeJoin edgeJoinInd=\"4\"/>\n"
        "    <lineCap lineCapInd=\"3\" dashCapInd=\"2\"/>\n"
        "    <lineJoin lineJoinInd=\"2\"/>\n"
        "    <edgeCap edgeCapInd=\"4\" dashCapInd=\"3\"/>\n"
        "    <restrTextType restrType=\"6\"/>\n"
        "  </defaultAttributes>\n"
        "</webcgmConfig>\n",
        error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->defaultFont, (Names{"Times New Roman", "serif"}));
    ASSERT_EQ(config->substitutions.size(), 2u);
    EXPECT_EQ(config->substitutions[0].cgmFont, "Bogus");
    // The list is cut at commas, the ends are trimmed and the double space inside Times Roman
    // becomes one. The order stays, since the first available font is the one used.
    EXPECT_EQ(config->substitutions[0].mapList, (Names{"BogusNoMatch", "Times Roman", "Courier"}));
    EXPECT_FALSE(config->substitutions[0].forced) << "substitution is conditional unless forced";
    // The attribute is delimited by single quotes so that the name itself can carry double ones,
    // which are taken off.
    EXPECT_EQ(config->substitutions[1].mapList, (Names{"Courier New"}));
    EXPECT_TRUE(config->substitutions[1].forced);
    EXPECT_EQ(config->line.cap, 3);
    EXPECT_EQ(config->line.dashCap, 2);
    EXPECT_EQ(config->line.join, 2);
    EXPECT_EQ(config->edge.cap, 4);
    EXPECT_EQ(config->edge.dashCap, 3);
    EXPECT_EQ(config->edge.join, 4);
    EXPECT_EQ(config->restrictedTextType, 6);
}

// An absent part and an empty one must give the same result as a bare root element.
TEST(AciConfig, EmptyPartsLeaveEverythingAtItsDefault)
{
    for (const std::string body :
         {"", "<fontMap/>", "<defaultAttributes/>", "<fontMap/><defaultAttributes/>"}) {
        SCOPED_TRACE(body);
        std::string error;
        const auto config = aci::parseConfig(document(body), error);
        ASSERT_TRUE(config) << error;
        EXPECT_TRUE(config->defaultFont.empty());
        EXPECT_TRUE(config->substitutions.empty());
        // Zero stands for an item not given. Values accepted from a file start at 1, so a sum of
        // zero shows that none of those added was set.
        EXPECT_EQ(config->line.cap + config->line.join + config->edge.cap + config->restrictedTextType, 0);
    }
}

// Entities each ten of the one before, nine deep: a billion characters if expanded.
std::string laughs()
{
    std::string text = "<!DOCTYPE webcgmConfig [\n<!ENTITY e0 \"aaaaaaaaaa\">\n";
    for (int i = 1; i <= 9; ++i) {
        text += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            text += "&e" + std::to_string(i - 1) + ";";
        text += "\">\n";
    }
    return text + "]>\n<webcgmConfig><fontMap defaultFont=\"&e9;\"/></webcgmConfig>\n";
}

// Each case breaks one rule and names a fragment of the reason it expects, so wording around the
// fragment can change without breaking the test.
TEST(AciConfig, MalformedFilesAreRefusedWithTheirPlace)
{
    const struct {
        const char* name;
        std::string text;
        std::string reason;  // a part of the one-line reason
    } cases[] = {
        {"not XML at all", "font=Arial", "line 1"},
        {"an element not closed", "<webcgmConfig>\n<fontMap>\n</webcgmConfig>", "line 3"},
        {"an empty file", "", "line 1"},
        {"another root", "<config/>", "not <webcgmConfig>"},
        {"an unknown part", document("<colours/>"), "line 2: <webcgmConfig> holds <fontMap> and then"},
        {"parts out of order", document("<defaultAttributes/><fontMap/>"), "<fontMap> is out of place"},
        {"a part twice", document("<fontMap/><fontMap/>"), "out of place"},
        {"text in the root", document("Arial"), "holds text"},
        {"an unknown attribute", document("<fontMap default=\"Arial\"/>"), "no attribute 'default'"},
        {"a substitution without its list", document("<fontMap><substitution cgmFont=\"A\"/></fontMap>"),
         "needs the attribute 'mapList'"},
        {"a substitution of no font",
         document("<fontMap><substitution cgmFont=\" - \" mapList=\"A\"/></fontMap>"),
         "cgmFont names no font"},
        {"an empty list", document("<fontMap defaultFont=\"\"/>"), "empty name"},
        {"an empty name in a list", document("<fontMap defaultFont=\"Arial,,serif\"/>"), "empty name"},
        {"an open quote", document("<fontMap defaultFont=\"'Arial\"/>"), "not closed"},
        {"a quote and more", document("<fontMap defaultFont=\"'Arial' Bold\"/>"), "other than a comma"},
        {"force neither true nor false",
         document("<fontMap><substitution cgmFont=\"A\" mapList=\"B\" forceSubstitution=\"yes\"/></fontMap>"),
         "forceSubstitution is 'yes'"},
        {"another element in the font map", document("<fontMap><defaultFont/></fontMap>"),
         "not <defaultFont>"},
        {"a cap out of range",
         document("<defaultAttributes><lineCap lineCapInd=\"5\" dashCapInd=\"1\"/>"
                  "</defaultAttributes>"),
         "lineCapInd is '5'; it takes 1 to 4"},
        {"a dash cap missing", document("<defaultAttributes><edgeCap edgeCapInd=\"2\"/></defaultAttributes>"),
         "needs the attribute 'dashCapInd'"},
        {"a join of zero", document("<defaultAttributes><lineJoin lineJoinInd=\"0\"/></defaultAttributes>"),
         "it takes 1 to 4"},
        {"a join not a number",
         document("<defaultAttributes><edgeJoin edgeJoinInd=\"round\"/></defaultAttributes>"),
         "edgeJoinInd is 'round'"},
        {"a restricted type out of range",
         document("<defaultAttributes><restrTextType restrType=\"7\"/></defaultAttributes>"), "1 to 6"},
        {"an item twice",
         document("<defaultAttributes>\n<lineJoin lineJoinInd=\"2\"/>\n"
                  "<lineJoin lineJoinInd=\"3\"/></defaultAttributes>"),
         "line 4: <lineJoin> is given twice"},
        {"an unknown item", document("<defaultAttributes><hatchStyleDef/></defaultAttributes>"),
         "no <hatchStyleDef>"},
        {"entities expanding a billion times", laughs(), "line 13"},
        {"bytes not of the encoding declared",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<webcgmConfig xml:lang=\"\xD7"
         "dtd\"/>",
         "Input is not proper UTF-8"},
        {"an internal entity", "<!DOCTYPE webcgmConfig [<!ENTITY f \"Arial\">]>\n<webcgmConfig/>",
         "declares entities"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The text must be refused, for the expected reason, in a message without a line break.
        EXPECT_FALSE(aci::parseConfig(c.text, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// Covers both ways a file can fail, in opening and in parsing. The path comes before either
// reason, and a parsing reason keeps its line number after it.
TEST(AciConfig, AFileIsNamedInItsReason)
{
    std::string error;
    EXPECT_FALSE(aci::readConfigFile("/nonexistent/x.aci", error));
    EXPECT_EQ(error, "/nonexistent/x.aci: cannot be opened");
    // The four bytes are a well-formed empty element x, so the refusal is about the root's name
    // and not about the XML.
    const std::string path = writeTempFile("bad.aci", Bytes{'<', 'x', '/', '>'});
    EXPECT_FALSE(aci::readConfigFile(path, error));
    EXPECT_EQ(error, path + ": line 1: the root element is <x>, not <webcgmConfig>");
}

// A server on the loopback that counts who calls, and hangs up on each at once
// (so that a fetch fails fast instead of waiting for an answer).
class Listener {
public:
    // Binds, listens and reads the address back, and starts the thread last. If any step fails,
    // the URL stays empty and no thread runs, which the test checks before relying on the count.
    Listener()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at 0, which lets the system choose a free one; getsockname then tells
        // which it was, for the URL.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(socket_, 8) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
        answering_ = std::thread([this] { answer(); });
    }
    // Tells the thread to stop and waits for it before closing the socket, so the thread cannot
    // poll a descriptor that is closed or already reused. After a failed start there may be no
    // thread to join or no socket to close.
    ~Listener()
    {
        stop_ = true;
        if (answering_.joinable())
            answering_.join();
        if (socket_ >= 0)
            ::close(socket_);
    }
    // The thread holds a pointer to this object, and the object owns its descriptor, so a copy
    // would close the socket twice.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    const std::string& url() const { return url_; }
    int calls() const { return calls_; }

private:
    void answer()
    {
        while (!stop_) {
            // The wait is limited to 20 milliseconds so that a stop is noticed soon even when
            // nobody calls; a timeout and an error both go back to the check.
            pollfd waiting{socket_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int caller = ::accept(socket_, nullptr, nullptr);
            if (caller >= 0) {
                // Counted before the hang-up, so a caller that sees its connection closed is
                // already in the number.
                ++calls_;
                ::close(caller);
            }
        }
    }

    int socket_ = -1;
    std::string url_;
    // Both this and the count are atomic because the test's thread and the answering thread use
    // them at the same time.
    std::atomic<bool> stop_{false};
    std::atomic<int> calls_{0};
    std::thread answering_;
};

// Puts the listener's address wherever a file can name something to load, and expects no call,
// whether the file is accepted or refused.
TEST(AciConfig, NothingAFileNamesIsFetched)
{
    const Listener server;
    // Without a working listener the count would stay 0 and the test would prove nothing.
    ASSERT_FALSE(server.url().empty());
    const std::string url = server.url();
    // A system identifier and a font named by a URL are plain names to the parser, so those files
    // are accepted. The entity declarations and the inclusion element are refused.
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"a DTD by its system identifier",
         "<!DOCTYPE webcgmConfig SYSTEM \"" + url + "webcgmConfig21.dtd\">\n" + document("<fontMap/>"), true},
        {"a font named by a URL", document("<fontMap defaultFont=\"" + url + "font.ttf\"/>"), true},
        {"an external parameter entity",
         "<!DOCTYPE webcgmConfig [<!ENTITY % remote SYSTEM \"" + url + "p.dtd\"> %remote;]>\n" + document(""),
         false},
        {"an external entity in the text",
         "<!DOCTYPE webcgmConfig [<!ENTITY remote SYSTEM \"" + url + "e.xml\">]>\n" + document("&remote;"),
         false},
        {"an inclusion",
         document("<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + url + "i.xml\"/>"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(aci::parseConfig(c.text, error).has_value(), c.accepted) << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a call under way is counted
        // The one listener serves all the cases and its count is not reset, so a call made in one
        // case also fails those after it; the first failure is the one to look at.
        EXPECT_EQ(server.calls(), 0) << "the file's URL was fetched";
    }
}

}  // namespace
