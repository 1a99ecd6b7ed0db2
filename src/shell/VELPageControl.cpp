/*
 * Keeps the page count non-negative and reclamps the current page after each count change; setting
 * a count may emit changed twice.
 */
#include "VELPageControl.h"

#include <QtGlobal>

void VELPageControl::setNumberOfPages(int count)
{
    m_numberOfPages = qMax(count, 0);
    setCurrentPage(m_currentPage);
    emit changed();
}

void VELPageControl::setCurrentPage(int page)
{
    const int clamped = qBound(0, page, qMax(m_numberOfPages - 1, 0));
    if (clamped == m_currentPage)
        return;
    m_currentPage = clamped;
    emit changed();
}
