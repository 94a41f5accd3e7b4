// std::make_unique_for_overwrite for arrays, and the same by new[] where the
// library has none: both leave the elements default-initialised.
#pragma once

#include <cstddef>
#include <memory>

namespace cupolith {

template <class T>
std::unique_ptr<T[]> MakeUninitialisedArray(std::size_t size) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    return std::make_unique_for_overwrite<T[]>(size);
#else
    return std::unique_ptr<T[]>(new T[size]);
#endif
}

}  // namespace cupolith
