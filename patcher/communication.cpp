/*
 * Talks to the patch server over HTTP or a TCP socket. On both links sendTask delivers a task and
 * leaves the answer in reply_, which the login steps then read. The login validates first, then
 * fetches a server number and sends back an answer computed from it. The HTTP link also downloads
 * files, resuming and retrying after failures. Errors travel as thrown texts or, once a connection
 * is given up, as ConnectionFailure after the output has been told.
 */
#include "communication.h"

#include "files.h"
#include "handshake.h"
#include "http_link.h"
#include "patcher_error.h"
#include "patcher_output.h"

#include <cerrno>
#include <thread>
#include <unistd.h>

namespace refitter
{

std::string decodePlus(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Near the end of the text fewer than three characters are compared, so a cut-off ">*" is
        // copied as it stands. "a>*<b" becomes "a+b".
        if (text.compare(i, 3, ">*<") == 0)
        {
            decoded += '+';
            i += 2;
        }
        else
            decoded += text[i];
    }
    return decoded;
}

// An unknown task gives 0, which BuildRequest puts into the request like any other code.
uint8_t TaskCode(const std::string& task)
{
    if (task == "authenticate")
        return 1;
    if (task == "validate")
        return 2;
    if (task == "md5list")
        return 3;
    return 0;
}

std::vector<uint8_t> BuildRequest(const std::string& task, const std::string& param)
{
    std::vector<uint8_t> request;
    // The 9 extra bytes are the task code, the zero that closes the parameter and the seven bytes
    // of the end mark. An empty parameter is left out together with its zero, so "validate"
    // without one makes 8 bytes.
    request.reserve(param.size() + 9);
    request.push_back(TaskCode(task));
    if (!param.empty())
    {
        for (char c : param)
            request.push_back(static_cast<uint8_t>(c));
        request.push_back(0);
    }
    request.insert(request.end(), std::begin(kEndMark), std::end(kEndMark));
    return request;
}

void SplitAddress(const std::string& address, std::string& host, uint16_t& port)
{
    const size_t colon = address.find(':');
    if (colon == std::string::npos)
    {
        host = address;
        port = 30300;
        return;
    }
    host = address.substr(0, colon);
    port = static_cast<uint16_t>(ReadNumberText(address.substr(colon + 1)));
}

// Returns 0 for an empty text or one with a character other than digits and minus, and wraps
// modulo 2^32 instead of failing. Reading stops at a later minus: "12-3" gives 12. "-5" gives
// 4294967291, which readServerNumber's cast turns back into -5.
uint32_t ReadNumberText(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789-") != std::string::npos)
        return 0;
    size_t i = text[0] == '-' ? 1 : 0;
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + uint32_t(text[i] - '0');
    return text[0] == '-' ? 0u - value : value;
}

LibCurlCommunication::LibCurlCommunication(LinkSettings settings) : settings_(std::move(settings)) {}

LibCurlCommunication::~LibCurlCommunication()
{
    closeDownloadStream();
}

// Returns to the state before a login. authenticate calls this when a login fails, so that the
// number of the failed attempt is not used for later messages.
void LibCurlCommunication::init()
{
    transfer_ = settings_.createTransfer();
    reply_.clear();
    serverNumber_ = 1;
    authenticated_ = false;
}

bool LibCurlCommunication::validate()
{
    // post reports a failed transfer by throwing a text, which becomes a plain false here; other
    // exception types pass through to the caller.
    try
    {
        sendTask("validate", "");
    }
    catch (const std::string&)
    {
        return false;
    }
    if (reply_ == kValidationWord)
        return true;
    errorText_ = "Validation error";
    return false;
}

// Never returns normally, which is why connect can end with this call and no return value.
void LibCurlCommunication::failConnection()
{
    std::string message = "Connection failed";
    if (!errorText_.empty())
        message += ": " + errorText_;
    output_->onError(message);
    throw ConnectionFailure();
}

bool LibCurlCommunication::connect()
{
    if (authenticate() && isAuthenticated())
        return true;
    failConnection();
}

// The order is fixed: validate, then authenticate without a parameter, whose reply holds the
// server number, then authenticate with the answer to that number. The number goes back to 1
// before the second step and is replaced once the reply is read, because each message is formed
// with the current number.
bool LibCurlCommunication::authenticate()
{
    if (!validate())
        return false;
    output_->onAuthenticating();
    serverNumber_ = 1;
    sendTask("authenticate", "");
    serverNumber_ = readServerNumber();
    // On the HTTP link a reply that is not a number reads as 0 too, so it also ends the login.
    if (serverNumber_ == 0)
    {
        init();
        return false;
    }
    sendTask("authenticate", std::to_string(HandshakeAnswer(serverNumber_)));
    authenticated_ = reply_ == kAcceptanceWord;
    if (!authenticated_)
    {
        init();
        errorText_ = "Authentification error";
    }
    return authenticated_;
}

int32_t LibCurlCommunication::readServerNumber()
{
    return int32_t(ReadNumberText(reply_));
}

void LibCurlCommunication::sendTask(const std::string& task, const std::string& param)
{
    post(address_, TaskForm(task, param, serverNumber_));
}

void LibCurlCommunication::post(const std::string& url, const std::string& data)
{
    reply_.clear();
    if (!transfer_)
        transfer_ = settings_.createTransfer();
    std::string raw;
    TransferCallbacks callbacks;
    callbacks.write = [&](const char* bytes, size_t count)
    {
        // A reply is bounded as on the TCP link.
        if (raw.size() + count > settings_.maxReplyBytes)
            return false;
        raw.append(bytes, count);
        return true;
    };
    callbacks.progress = [](double, double) {};
    // Whole seconds, rounded down: 1500 ms gives 1, and 400 ms gives 0, which the call below
    // raises to 1.
    const long silence = long(std::chrono::duration_cast<std::chrono::seconds>(settings_.replySilenceLimit).count());
    const int code = transfer_->request(url, data, callbacks, std::max(silence, 1L));
    if (code != 0)
        throw "ERROR Curl:" + std::to_string(code);
    // A reply that does not unscramble with the current number is tried once more with 1, the
    // number in use before a login. The number then stays 1, and a second failure goes to the
    // caller.
    try
    {
        reply_ = unscramble(raw, serverNumber_);
    }
    catch (const std::string&)
    {
        serverNumber_ = 1;
        reply_ = unscramble(raw, serverNumber_);
    }
}

// -1 marks that no stream is open, so repeated calls close nothing twice.
void LibCurlCommunication::closeDownloadStream()
{
    if (downloadStream_ >= 0)
        close(downloadStream_);
    downloadStream_ = -1;
    downloadStreamGood_ = false;
}

void LibCurlCommunication::progressReport(double total, double done)
{
    // Elapsed milliseconds since half a second after the first report: 1 until then.
    const auto now = std::chrono::steady_clock::now();
    // downloadFile resets the start when a round begins at offset 0; a round that resumes keeps
    // the running clock.
    if (!progressStart_)
        progressStart_ = now + std::chrono::milliseconds(500);
    int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - *progressStart_).count();
    if (elapsed <= 0)
        elapsed = 1;
    // done counts this transfer alone, so the resume offset is added: 200 bytes after resuming at
    // 1000 are reported as 1200.
    if (output_ != nullptr)
        output_->onDownloadProgress(downloadPath_, static_cast<double>(resumeOffset_) + done, total,
                                    static_cast<int>(std::min<int64_t>(elapsed, INT32_MAX)), -1.0);
}

// Repeats the transfer until it succeeds or an exception ends it. tries comes from the caller and
// counts failures: starting at 0, the 31st failed transfer throws its error.
void LibCurlCommunication::downloadFile(const std::string& url, const std::string& path, const std::string& name,
                                        int tries, int64_t offset)
{
    if (!transfer_)
        init();
    const std::string shownUrl = RedactUrl(url);
    for (;;)
    {
        if (offset == 0)
        {
            progressStart_.reset();
            output_->onDownloadStarting(shownUrl, name);
            unlink(path.c_str());
        }
        std::string requested = url;
        for (size_t space = requested.find(' '); space != std::string::npos; space = requested.find(' ', space))
            requested.replace(space, 1, "%20");

        // The path is recorded when an open stream is closed for a new transfer, so the first retry of a
        // file starts again from 0 and later ones resume.
        if (downloadStream_ >= 0 && downloadStreamGood_ && (path != downloadPath_ || offset == 0))
        {
            downloadPath_ = path;
            closeDownloadStream();
            offset = 0;
        }
        if (downloadStream_ < 0 || !downloadStreamGood_)
        {
            closeDownloadStream();
            downloadStream_ = CreateTemporary(path);
            if (downloadStream_ < 0)
                throw std::string("Error opening file ") + path;
            downloadStreamGood_ = true;
            // A truncated file holds nothing to resume from.
            offset = 0;
        }
        // bytesWritten_ goes on from the offset and so is a position in the file, not a count for
        // this transfer. The size limit therefore covers the whole file, and a later try can
        // resume at this position.
        resumeOffset_ = bytesWritten_ = offset;
        tooLarge_ = false;

        TransferCallbacks callbacks;
        callbacks.write = [this](const char* bytes, size_t count)
        {
            if (uint64_t(bytesWritten_) + count > settings_.maxFileBytes)
            {
                tooLarge_ = true;
                return false;
            }
            // write may take fewer bytes than it is given, so the rest is offered again, also
            // after an interrupting signal. Any other failure marks the stream bad, which makes
            // the next round open a new temporary and start from 0.
            for (size_t written = 0; written < count;)
            {
                const ssize_t step = write(downloadStream_, bytes + written, count - written);
                if (step < 0 && errno == EINTR)
                    continue;
                if (step <= 0)
                {
                    downloadStreamGood_ = false;
                    return false;
                }
                written += size_t(step);
                bytesWritten_ += step;
            }
            return true;
        };
        callbacks.progress = [this](double total, double done) { progressReport(total, done); };

        std::string error;
        if (transfer_->perform(requested, offset, callbacks, error))
        {
            closeDownloadStream();
            output_->onDownloadFinished(shownUrl, name);
            return;
        }
        // Set by the write callback above. An oversized file is not retried: its temporary is
        // discarded and the text ends the loop.
        if (tooLarge_)
        {
            closeDownloadStream();
            DiscardTemporary(path);
            throw std::string("Download too large: ") + name;
        }
        output_->onDownloadFailed(shownUrl, path, error);
        if (tries >= 30)
            throw error;
        // When the count reaches 10 or 20, the loop pauses and downloads from the beginning;
        // otherwise it asks to resume after the last byte written.
        ++tries;
        if (tries == 10 || tries == 20)
        {
            std::this_thread::sleep_for(settings_.restartPause);
            offset = 0;
        }
        else
            offset = bytesWritten_;
    }
}

bool SockCommunication::connect()
{
    socket_ = platform::CreateTcpSocket();
    std::string host;
    uint16_t port = 0;
    SplitAddress(address_, host, port);
    // The third failure goes to lose, which throws, so the loop ends with a connected socket or an
    // exception. After each earlier failure a new socket replaces the failed one.
    for (int failures = 0;;)
    {
        std::string error;
        if (socket_->Connect(host, port, std::chrono::seconds(2), error))
            break;
        if (++failures >= 3)
            lose(error);
        if (output_ != nullptr)
            output_->checkInterrupted();
        std::this_thread::sleep_for(settings_.reconnectPause);
        socket_ = platform::CreateTcpSocket();
    }
    // Drops whatever an earlier connection left in the buffer.
    inBuffer_ = InBuff();
    if (authenticate() && isAuthenticated())
        return true;
    failConnection();
}

// Never returns; the callers rely on the exception to leave their loops.
void SockCommunication::lose(const std::string& reason)
{
    // The reason first: a window that shows it cut short still shows why.
    const std::string text = reason + " (" + address_ + ")";
    if (output_ != nullptr)
        output_->onError(text);
    throw ConnectionFailure();
}

// On this link the number is binary, not text: the first four bytes of the reply that the last
// sendTask left in inBuffer_. Bytes 05 00 00 00 give 5.
int32_t SockCommunication::readServerNumber()
{
    inBuffer_.setEncrypted(false);
    inBuffer_.setCursor(0);
    return inBuffer_.readInt32();
}

void SockCommunication::sendTask(const std::string& task, const std::string& param)
{
    const std::vector<uint8_t> request = BuildRequest(task, param);
    reply_.clear();
    if (!socket_)
        lose("Not connected");
    // Also lifts the encrypted state of a new in-buffer, in which the search for the end mark
    // would throw.
    inBuffer_.clear();
    std::string error;
    if (!socket_->SendAll(request, error))
        lose(error);
    awaitReply();
    // The reply ends with one byte and the end mark, which are not part of it.
    if (inBuffer_.length() >= 8)
        reply_.assign(reinterpret_cast<const char*>(inBuffer_.data()), inBuffer_.length() - 8);
}

// Collects blocks until the end mark is found and leaves the whole reply, mark included, in
// inBuffer_ with the cursor at 0. The silence limit runs from the last bytes received, not from
// the request, so a long reply that keeps arriving is not cut off.
void SockCommunication::awaitReply()
{
    using Clock = std::chrono::steady_clock;
    auto lastByte = Clock::now();
    std::vector<uint8_t> block(16400);
    while (inBuffer_.findEndMark() == -2)
    {
        // Only the tail can hold the start of a mark that a read cut in two.
        const uint32_t scanFrom = inBuffer_.length() >= 6 ? inBuffer_.length() - 6 : 0;
        if (output_ != nullptr)
            output_->checkInterrupted();
        // Short waits let checkInterrupted run about once a second while the server is silent, and
        // a silence limit below one second is not overslept.
        const auto step = std::min<std::chrono::milliseconds>(std::chrono::seconds(1), settings_.replySilenceLimit);
        if (socket_->WaitReadable(step))
        {
            size_t received = 0;
            const platform::ReceiveStatus status = socket_->Receive(block, received);
            if (status == platform::ReceiveStatus::Closed)
                lose("Connection closed by the server");
            if (status == platform::ReceiveStatus::Error)
                lose("Connection lost");
            if (status == platform::ReceiveStatus::Data && received > 0)
            {
                if (inBuffer_.length() + received > settings_.maxReplyBytes)
                    lose("Reply too large");
                // put writes at the cursor, which the last search left before the end of the
                // content; without this move the new block would overwrite stored bytes.
                inBuffer_.setCursor(inBuffer_.length());
                inBuffer_.put(block.data(), static_cast<uint32_t>(received));
                lastByte = Clock::now();
            }
        }
        if (Clock::now() - lastByte >= settings_.replySilenceLimit)
            lose("No reply from the server");
        // The next search starts up to six bytes before the new block: if 100 bytes were stored
        // before this read, at 94.
        inBuffer_.setCursor(scanFrom);
    }
    inBuffer_.setCursor(0);
}

} // namespace refitter
