/*
 * Runs a program as a child process with its three standard streams on pipes, writing the input to
 * it while collecting its output and error text, then reaps it for an exit code. One poll loop
 * serves all three pipes, so a child that fills its output pipe before it has read all its input
 * cannot stall both processes.
 */
#include "support/process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace quorvel::testing_support {

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input)
{
    // With SIGPIPE ignored, writing to a child that has exited or closed its standard input fails
    // with an error instead of killing the test program; the loop then stops feeding it. The
    // setting stays for the whole test program.
    std::signal(SIGPIPE, SIG_IGN);
    // In each pair, [0] is the read end and [1] the write end; in is the child's standard input.
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        throw std::runtime_error("pipe failed");

    // execv needs a null-terminated array of char*; it does not change the strings, so the
    // const_cast only fits its signature.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    // The child keeps only descriptors 0, 1 and 2 on the pipes. If it held on to in[1], its own
    // standard input would never reach end-of-file.
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        execv(program.c_str(), argv.data());
        // 127 reports an exec that failed, as shells do; _exit skips the exit handlers inherited
        // from the test program.
        _exit(127);
    }
    // The parent drops the child's ends, or out and err would never reach end-of-file and the loop
    // would never end.
    close(in[0]);
    close(out[1]);
    close(err[1]);

    ProcessResult result;
    std::size_t written = 0;
    // With no input, standard input closes at once, so a child that reads it sees end-of-file
    // straight away.
    if (input.empty())
        close(in[1]), in[1] = -1;
    std::array<char, 65536> buffer{};
    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        std::vector<pollfd> fds;
        if (outOpen)
            fds.push_back({out[0], POLLIN, 0});
        if (errOpen)
            fds.push_back({err[0], POLLIN, 0});
        if (in[1] >= 0)
            fds.push_back({in[1], POLLOUT, 0});
        // An interrupted poll goes round again with every revents still zero; any other poll error
        // ends the loop.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        for (const pollfd& fd : fds) {
            // revents also reports POLLHUP and POLLERR, so a closed pipe is still read and its
            // read of 0 ends that stream.
            if (!fd.revents)
                continue;
            if (fd.fd == in[1]) {
                // Partial writes move written forward: with 100000 bytes of input, a write that
                // takes 65536 leaves 34464 for a later turn.
                const ssize_t n = write(in[1], input.data() + written, input.size() - written);
                if (n > 0)
                    written += static_cast<std::size_t>(n);
                if (n <= 0 || written == input.size())
                    close(in[1]), in[1] = -1;
                continue;
            }
            // A read of 0 (end-of-file) or less (an error) closes only that stream; the other is
            // drained until it ends too.
            const ssize_t n = read(fd.fd, buffer.data(), buffer.size());
            if (n <= 0) {
                (fd.fd == out[0] ? outOpen : errOpen) = false;
                continue;
            }
            (fd.fd == out[0] ? result.out : result.err).append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    // Standard input is still open here only when a poll error ended the loop early.
    if (in[1] >= 0)
        close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    // Waits only after both pipes are drained. A child killed by a signal gives 128 plus its
    // number: SIGKILL (9) gives 137.
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace quorvel::testing_support
