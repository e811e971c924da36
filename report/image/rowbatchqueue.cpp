/*
 * Moves a fixed set of buffers round a circle: takeEmpty, publish, takeFilled, giveBack. A batch
 * that a thread has taken is in neither list, so its rows can be filled or read without the lock.
 * One mutex guards both lists and both flags, and one condition variable wakes both sides.
 */
#include "rowbatchqueue.h"

RowBatchQueue::RowBatchQueue(std::size_t rowBytes, int rowsPerBatch, int batchCount)
    : m_rowBytes(rowBytes), m_rowsPerBatch(rowsPerBatch),
      m_storage(rowBytes * std::size_t(rowsPerBatch) * std::size_t(batchCount)),
      m_batches(std::size_t(batchCount))
{
    for (int i = 0; i < batchCount; ++i) {
        // Batch i starts i * rowsPerBatch rows into the storage: with 16 rows a batch, batch 2
        // starts at row 32.
        m_batches[std::size_t(i)].rows =
            m_storage.data() + std::size_t(i) * rowBytes * std::size_t(rowsPerBatch);
        m_empty.push_back(&m_batches[std::size_t(i)]);
    }
}

RowBatchQueue::Batch* RowBatchQueue::takeEmpty()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_aborted || !m_empty.empty(); });
    if (m_aborted)
        return nullptr;
    Batch* batch = m_empty.front();
    m_empty.pop_front();
    return batch;
}

void RowBatchQueue::publish(Batch* batch)
{
    {
        std::lock_guard lock(m_mutex);
        m_filled.push_back(batch);
    }
    m_changed.notify_all();
}

void RowBatchQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

RowBatchQueue::Batch* RowBatchQueue::takeFilled()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_aborted || m_closed || !m_filled.empty(); });
    // After close the batches already published still come out first; an abort drops them.
    if (m_aborted || m_filled.empty())
        return nullptr;
    Batch* batch = m_filled.front();
    m_filled.pop_front();
    return batch;
}

void RowBatchQueue::giveBack(Batch* batch)
{
    {
        std::lock_guard lock(m_mutex);
        m_empty.push_back(batch);
    }
    m_changed.notify_all();
}

void RowBatchQueue::abort()
{
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
    }
    m_changed.notify_all();
}
