import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// A table list over its C++ state: rows from the table's data source, the table's bands as
// margins (animated as the state says), its subviews (the refresh header, the load-more footer)
// in content coordinates, and every drag reported back as numbers.
ListView {
    id: list
    required property VELTableView table
    // Whether a tap on a row selects it. Pointer handlers of rows under another item still see
    // the touch, so a list covered by another turns its rows off.
    property bool rowsEnabled: true
    model: table.dataSource
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.DragAndOvershootBounds
    topMargin: table.insetTop
    bottomMargin: table.insetBottom
    Behavior on topMargin { NumberAnimation { duration: list.table.insetAnimationDuration } }
    Behavior on bottomMargin { NumberAnimation { duration: list.table.insetAnimationDuration } }

    function report() {
        list.table.resized(list.width, list.height)
        list.table.contentResized(list.width, list.contentHeight)
        list.table.scrolled(list.contentX - list.originX, list.contentY - list.originY)
    }
    onDraggingChanged: {
        report()
        if (dragging)
            table.beginDragging()
        else
            table.endDragging(flicking)
    }
    onContentYChanged: report()
    onContentHeightChanged: report()
    onHeightChanged: report()
    Component.onCompleted: report()

    Connections {
        target: list.table
        function onContentOffsetRequested(x, y) { list.contentY = y + list.originY }
    }

    section.property: "section"
    section.delegate: Item {
        id: header
        required property string section
        width: list.width
        height: list.table.heightForHeaderInSection(Number(section))
        // The list shows every section header item itself; an empty one draws nothing.
        Image {
            visible: header.height > 0
            width: header.width
            height: header.height
            source: visible ? "image://skin/ImageOverEventBarKey" : ""
            Text {
                textFormat: Text.PlainText
                x: 15; y: 10; width: 50; height: 12
                horizontalAlignment: Text.AlignHCenter
                text: list.table.titleForHeaderInSection(Number(header.section))
                color: Theme.color("ColorBlackKey")
                font: Theme.font("FontNormalKey")
            }
        }
    }

    Repeater {
        model: list.table.subviews
        BandView {
            required property VELBandView modelData
            view: modelData
            // Bands sit in content coordinates, which start at the list's header.
            y: list.originY + modelData.frame.y
        }
    }
    ScrollIndicator.vertical: ScrollIndicator { }
}
