// The updater's channel to the patch server: the handshake and task exchange over one TCP connection
// (SockCommunication), and the file downloads over HTTP or FTP that every link shares
// (LibCurlCommunication).
#pragma once

#include "buff.h"
#include "transfer.h"

#include <platform/tcp_socket.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace refitter
{

class Output;

// Bounds and pauses of the link; tests shorten the waits.
struct LinkSettings
{
    std::function<std::unique_ptr<Transfer>()> createTransfer = CreateCurlTransfer;
    // Before the 10th and the 20th retry of a download, which start the file again.
    std::chrono::milliseconds restartPause{5000};
    // Between two failed connection tries.
    std::chrono::milliseconds reconnectPause{1000};
    // A reply wait fails when this long passes without a byte.
    std::chrono::milliseconds replySilenceLimit{60000};
    uint64_t maxReplyBytes = 64ull << 20;
    uint64_t maxFileBytes = QV_PATCH_MAX_FILE_BYTES;
};

class ICommunication
{
public:
    virtual ~ICommunication() = default;
    virtual std::string getServerName() = 0;
    // Connects and runs the handshake; true when authenticated, otherwise throws ConnectionFailure.
    virtual bool connect() = 0;
    virtual void init() = 0;
    virtual bool validate() = 0;
    virtual bool authenticate() = 0;
    virtual bool isAuthenticated() = 0;
    // Sends one task and waits for its whole reply, then in replyText().
    virtual void sendTask(const std::string& task, const std::string& param) = 0;
    // Downloads url into the file path; name is what the log shows. Throws a text when the file cannot be
    // written or after the last failed try.
    virtual void downloadFile(const std::string& url, const std::string& path, const std::string& name,
                              int tries, int64_t offset) = 0;
    virtual std::string replyText() = 0;
    virtual void setOutput(Output* output) = 0;
    virtual void setAddress(const std::string& address) = 0;
};

// Restores the "+" characters the server writes as ">*<".
std::string decodePlus(const std::string& text);

// The task's code byte on the TCP connection: authenticate 1, validate 2, md5list 3, anything else 0.
uint8_t TaskCode(const std::string& task);
// A request on the TCP connection: the code, the parameter and a zero byte when there is one, the end mark.
std::vector<uint8_t> BuildRequest(const std::string& task, const std::string& param);
// Splits "host:port"; without a colon the port is 30300. A port that is not a number counts as 0.
void SplitAddress(const std::string& address, std::string& host, uint16_t& port);
// The number rule: a text of decimal digits and "-" signs only is read from its start (an optional "-",
// then the digits up to the first other character), in 32-bit unsigned arithmetic; any other text is 0.
uint32_t ReadNumberText(const std::string& text);

// Downloads and the shared link state, and the exchange as scrambled HTTP form requests posted to the
// address (a URL); SockCommunication replaces the exchange by its TCP one.
class LibCurlCommunication : public ICommunication
{
public:
    explicit LibCurlCommunication(LinkSettings settings = {});
    ~LibCurlCommunication() override;

    std::string getServerName() override { return address_; }
    std::string getAddress() const { return address_; }
    bool connect() override;
    void init() override;
    bool validate() override;
    bool authenticate() override;
    void sendTask(const std::string& task, const std::string& param) override;
    // One request with the form body (a GET when empty); the reply, unscrambled, in replyText(). Throws
    // "ERROR Curl:<code>" or the unscrambling's text.
    void post(const std::string& url, const std::string& data);
    bool isAuthenticated() override { return authenticated_; }
    void downloadFile(const std::string& url, const std::string& path, const std::string& name, int tries,
                      int64_t offset) override;
    std::string replyText() override { return reply_; }
    void setOutput(Output* output) override { output_ = output; }
    void setAddress(const std::string& address) override { address_ = address; }

    int32_t serverNumber() const { return serverNumber_; }
    const std::string& errorText() const { return errorText_; }

protected:
    // After a failed handshake: "Connection failed" (with the error text) to the log, ConnectionFailure.
    [[noreturn]] void failConnection();
    // The server's number in the reply to the first "authenticate".
    virtual int32_t readServerNumber();
    void closeDownloadStream();
    void progressReport(double total, double done);

    LinkSettings settings_;
    std::string reply_;
    std::string errorText_;
    Output* output_ = nullptr;
    std::string address_;
    int32_t serverNumber_ = 1;
    bool authenticated_ = false;

    // The current download.
    int downloadStream_ = -1;
    bool downloadStreamGood_ = false;
    std::string downloadPath_;
    std::optional<std::chrono::steady_clock::time_point> progressStart_;
    int64_t resumeOffset_ = 0;
    int64_t bytesWritten_ = 0;
    bool tooLarge_ = false;
    std::unique_ptr<Transfer> transfer_;
};

// The patch-server exchange over one TCP connection.
class SockCommunication : public LibCurlCommunication
{
public:
    using LibCurlCommunication::LibCurlCommunication;
    bool connect() override;
    void sendTask(const std::string& task, const std::string& param) override;

    const InBuff& inBuffer() const { return inBuffer_; }

protected:
    int32_t readServerNumber() override;

private:
    // Waits until the in-buffer holds an end mark.
    void awaitReply();
    // Reports why the server cannot be reached (to the log, with the address) and throws ConnectionFailure.
    [[noreturn]] void lose(const std::string& reason);

    std::unique_ptr<platform::TcpSocket> socket_;
    InBuff inBuffer_;
};

} // namespace refitter
