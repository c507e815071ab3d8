#pragma once

#include <pthread.h>

/** A lock that readers share and a writer holds alone. Waiting writers go first, so a
    stream of overlapping readers cannot keep a writer out for long. The try-calls never
    wait, so a real-time thread may use them; std::shared_lock and std::unique_lock take it.

    Not recursive: a thread that holds it shared must not take it again while a writer
    may be waiting. */
class VLSharedReadLock
{
public:
    VLSharedReadLock() noexcept
    {
        pthread_rwlockattr_t attributes;
        pthread_rwlockattr_init (&attributes);
       #if defined (__GLIBC__)
        pthread_rwlockattr_setkind_np (&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
       #endif
        pthread_rwlock_init (&handle, &attributes);
        pthread_rwlockattr_destroy (&attributes);
    }

    ~VLSharedReadLock()                 { pthread_rwlock_destroy (&handle); }

    void lock_shared() noexcept         { pthread_rwlock_rdlock (&handle); }
    bool try_lock_shared() noexcept     { return pthread_rwlock_tryrdlock (&handle) == 0; }
    void unlock_shared() noexcept       { pthread_rwlock_unlock (&handle); }

    void lock() noexcept                { pthread_rwlock_wrlock (&handle); }
    bool try_lock() noexcept            { return pthread_rwlock_trywrlock (&handle) == 0; }
    void unlock() noexcept              { pthread_rwlock_unlock (&handle); }

    VLSharedReadLock (const VLSharedReadLock&) = delete;
    VLSharedReadLock& operator= (const VLSharedReadLock&) = delete;

private:
    pthread_rwlock_t handle;
};
