#pragma once
// A minimal SMTP server on 127.0.0.1 in a thread of the test, for the behaviours the real test
// server cannot show: a connection dropped when the message is to follow, or a server that answers
// only once the test lets it (a slow server). It answers EHLO, MAIL and RCPT with "250 OK".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace testing_support {

class ScriptedSmtpServer {
public:
    enum class Behaviour { DropAtData, Accept };

    // `beforeGreeting` runs in the server's thread for each connection before the greeting; a false
    // return closes the connection unanswered.
    explicit ScriptedSmtpServer(Behaviour behaviour, std::function<bool()> beforeGreeting = {})
        : behaviour_(behaviour), beforeGreeting_(std::move(beforeGreeting))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(listener_, 4) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedSmtpServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    ScriptedSmtpServer(const ScriptedSmtpServer&) = delete;
    ScriptedSmtpServer& operator=(const ScriptedSmtpServer&) = delete;

    int port() const { return port_; }
    int accepted() const { return accepted_; }  // messages taken (Accept)

private:
    void serve()
    {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            if (!beforeGreeting_ || beforeGreeting_())
                talk(client);
            ::close(client);
        }
    }

    void talk(int client)
    {
        const auto say = [client](const char* text) { (void)!::write(client, text, std::strlen(text)); };
        say("220 scripted.test ESMTP\r\n");
        std::string line;
        bool inData = false;
        char c = 0;
        while (::read(client, &c, 1) == 1) {
            line += c;
            if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0)
                continue;
            const std::string current = line;
            line.clear();
            if (inData) {
                if (current == ".\r\n") {
                    inData = false;
                    ++accepted_;
                    say("250 OK queued\r\n");
                }
                continue;
            }
            const std::string verb = current.substr(0, 4);
            if (verb == "QUIT") {
                say("221 bye\r\n");
                return;
            }
            if (verb == "DATA") {
                if (behaviour_ == Behaviour::DropAtData)
                    return;
                inData = true;
                say("354 go ahead\r\n");
                continue;
            }
            say(verb == "EHLO" ? "250-scripted.test\r\n250 OK\r\n" : "250 OK\r\n");
        }
    }

    Behaviour behaviour_;
    std::function<bool()> beforeGreeting_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

} // namespace testing_support
