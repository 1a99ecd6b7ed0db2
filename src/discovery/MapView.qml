import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Discovery

// The event's map: tiles as they arrive, the event's marker with its callout, the user's dot with
// its accuracy, drag to move, wheel / pinch / buttons to zoom. White without a position.
Rectangle {
    id: view
    required property MapController controller
    readonly property VELMapView map: controller.mapView
    // Markers and the user's dot keep their size while an animation scales the map.
    readonly property real unscale: map ? 1 / map.transitionScale : 1
    color: Theme.color("ColorWhiteKey")

    Item {
        id: area
        objectName: "mapArea"
        visible: view.map !== null
        anchors.fill: parent
        clip: true
        onWidthChanged: if (view.map) view.map.setViewport(width, height)
        onHeightChanged: if (view.map) view.map.setViewport(width, height)
        Component.onCompleted: if (view.map) view.map.setViewport(width, height)
        Connections {
            target: view.controller
            function onMapViewChanged() { if (view.map) view.map.setViewport(area.width, area.height) }
        }

        Rectangle { anchors.fill: parent; color: Theme.color("ColorMapLandKey") }
        NumberAnimation {
            id: easing
            target: view.map
            property: "transitionProgress"
            from: 0; to: 1
            duration: view.map ? view.map.transitionDuration : 0
            easing.type: Easing.InOutCubic
        }
        Connections {
            target: view.map
            function onTransitionStarted() { easing.restart() }
        }
        // An animated change of region moves and scales the whole drawing from where it was.
        Item {
            id: stage
            objectName: "mapStage"
            anchors.fill: parent
            transform: [
                Translate {
                    x: view.map ? view.map.transitionShift.x : 0
                    y: view.map ? view.map.transitionShift.y : 0
                },
                Scale {
                    origin.x: stage.width / 2
                    origin.y: stage.height / 2
                    xScale: view.map ? view.map.transitionScale : 1
                    yScale: xScale
                }
            ]
        // Tiles, the user and the markers on one layer: a pan moves the layer alone.
        Item {
            id: layer
            objectName: "mapLayer"
            x: view.map ? view.map.layerOffset.x : 0
            y: view.map ? view.map.layerOffset.y : 0
            MapTileLayer {
                objectName: "mapTiles"
                model: view.map ? view.map.tileModel : null
                smooth: view.map !== null && view.map.transitioning
            }
            // The user: the accuracy circle and the dot.
            Rectangle {
                objectName: "userAccuracy"
                visible: view.map !== null && view.map.drawsUser
                readonly property real r: view.map ? view.map.userAccuracyPixels : 0
                x: (view.map ? view.map.userPoint.x : 0) - r
                y: (view.map ? view.map.userPoint.y : 0) - r
                width: 2 * r; height: 2 * r; radius: r
                color: Theme.color("ColorMapUserAccuracyKey")
                border.color: Theme.color("ColorMapUserAccuracyBorderKey")
            }
            Rectangle {
                objectName: "userDot"
                visible: view.map !== null && view.map.drawsUser
                x: (view.map ? view.map.userPoint.x : 0) - 8
                y: (view.map ? view.map.userPoint.y : 0) - 8
                width: 16; height: 16; radius: 8
                scale: view.unscale
                color: Theme.color("ColorMapUserKey")
                border.color: Theme.color("ColorWhiteKey"); border.width: 3
            }
            Repeater {
                model: view.map ? view.map.placeMarks : []
                Item {
                    id: marker
                    required property var modelData
                    required property int index
                    readonly property point at: view.map.markerPoints[index] ?? Qt.point(-1e6, -1e6)
                    objectName: "marker" + index
                    x: at.x; y: at.y
                    transformOrigin: Item.TopLeft
                    scale: view.unscale
                    MouseArea {
                        x: -16; y: -38; width: 32; height: 40
                        onClicked: view.map.selectPlaceMark(marker.index)
                    }
                    // The pin and its callout.
                    Item {
                        x: -130; y: -90; width: 260; height: 90
                        // The pin: its point on the place.
                        Rectangle {
                            x: 118; y: 56; width: 24; height: 24; radius: 12
                            color: Theme.color("ColorHighlightKey")
                            border.color: Theme.color("ColorWhiteKey"); border.width: 2
                            Rectangle {
                                anchors.centerIn: parent; width: 8; height: 8; radius: 4
                                color: Theme.color("ColorWhiteKey")
                            }
                        }
                        Rectangle { x: 129; y: 78; width: 2; height: 12; color: Theme.color("ColorHighlightKey") }
                        Rectangle {
                            objectName: "callout"
                            visible: view.map.selectedIndex === marker.index
                            width: Math.min(260, Math.max(title.implicitWidth, subtitle.implicitWidth) + 20)
                            height: 48
                            x: (parent.width - width) / 2; y: 2
                            radius: 6
                            color: Theme.color("ColorWhiteKey")
                            border.color: Theme.color("ColorGray_170_Key")
                            Text {
                                id: title
                                x: 10; y: 6; width: parent.width - 20
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                text: marker.modelData.name
                                font: Theme.font("FontNormalBoldKey")
                                color: Theme.color("ColorGray_34_Key")
                            }
                            Text {
                                id: subtitle
                                x: 10; y: 26; width: parent.width - 20
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                text: marker.modelData.address
                                font: Theme.font("FontSmallKey")
                                color: Theme.color("ColorGray_170_Key")
                            }
                        }
                    }
                }
            }
        }
        }
        DragHandler {
            id: drag
            target: null
            property point last
            // From where the finger went down: the drag threshold's points move the map too.
            onActiveChanged: last = centroid.pressPosition
            onCentroidChanged: {
                if (!active)
                    return
                view.map.pan(centroid.position.x - last.x, centroid.position.y - last.y)
                last = centroid.position
            }
        }
        WheelHandler {
            target: null
            onWheel: (event) => view.map.wheel(event.angleDelta.y, point.position.x, point.position.y)
        }
        PinchHandler {
            target: null
            onActiveChanged: if (active) view.map.pinchStarted()
            onActiveScaleChanged: view.map.pinch(activeScale, centroid.position.x, centroid.position.y)
        }
        Column {
            anchors.right: parent.right
            anchors.bottom: attribution.top
            anchors.margins: 10
            spacing: 6
            Button {
                objectName: "zoomInButton"
                width: 36; height: 36
                text: "+"
                onClicked: view.map.zoomInAtMiddle()
            }
            Button {
                objectName: "zoomOutButton"
                width: 36; height: 36
                text: "−"
                onClicked: view.map.zoomOutAtMiddle()
            }
        }
        Text {
            id: attribution
            objectName: "attribution"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            textFormat: Text.PlainText
            text: view.map ? view.map.attribution : ""
            font: Theme.font("FontVerySmallKey")
            color: Theme.color("ColorGray_70_Key")
            style: Text.Outline
            styleColor: Theme.color("ColorWhiteKey")
        }
    }
}
