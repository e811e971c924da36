#pragma once

#include "largebuffer.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// Hands batches of image rows from one thread that decodes to one thread that encodes, in
// order, through a fixed set of buffers: the whole image is never held at once.
class RowBatchQueue
{
public:
    struct Batch
    {
        std::uint8_t* rows = nullptr;
        int firstRow = 0;
        int rowCount = 0;
    };

    RowBatchQueue(std::size_t rowBytes, int rowsPerBatch, int batchCount);

    std::size_t rowBytes() const { return m_rowBytes; }
    int rowsPerBatch() const { return m_rowsPerBatch; }

    // Producer: an empty batch to fill, or nullptr once the queue was aborted.
    Batch* takeEmpty();
    void publish(Batch* batch);
    // Producer: no more batches will come.
    void close();

    // Consumer: the next filled batch, or nullptr when the producer closed the queue and every
    // batch was taken, or the queue was aborted.
    Batch* takeFilled();
    void giveBack(Batch* batch);

    // Either side gives up: both sides stop waiting.
    void abort();

private:
    std::size_t m_rowBytes;
    int m_rowsPerBatch;
    LargeBuffer m_storage;
    std::vector<Batch> m_batches;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch*> m_empty;
    std::deque<Batch*> m_filled;
    bool m_closed = false;
    bool m_aborted = false;
};
