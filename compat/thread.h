// std::jthread where the library has it, and a thread that joins when it
// goes where it has none: what the program uses of it is only that join.
#pragma once

#include <thread>
#include <utility>

namespace cupolith {

#if defined(__cpp_lib_jthread)
using JoiningThread = std::jthread;
#else
class JoiningThread {
public:
    template <class Function>
    explicit JoiningThread(Function&& function) : m_thread(std::forward<Function>(function)) {}
    JoiningThread(JoiningThread&&) noexcept = default;
    JoiningThread& operator=(JoiningThread&& other) noexcept {
        if (m_thread.joinable()) m_thread.join();
        m_thread = std::move(other.m_thread);
        return *this;
    }
    ~JoiningThread() {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::thread m_thread;
};
#endif

}  // namespace cupolith
