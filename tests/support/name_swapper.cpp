/*
 * The constructor starts the exchange loop; the destructor stops it and joins the thread.
 */
#include "support/name_swapper.h"

#include <fcntl.h>
#include <stdio.h>

#include <utility>

namespace test_support {

NameSwapper::NameSwapper(std::filesystem::path a, std::filesystem::path b)
    : a_(std::move(a)), b_(std::move(b)), thread_([this] {
          while (!stop_) {
              if (::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0) ++exchanges_;
          }
      }) {}

NameSwapper::~NameSwapper() {
    stop_ = true;
    thread_.join();
}

}  // namespace test_support
