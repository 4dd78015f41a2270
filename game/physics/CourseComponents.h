#pragma once
// Registers the course components for templates and scenes stored as data:
//   "CourseBuilder"  holeNumber, isEditMode, pathCoursePrefab, nameOfCourseCamera
//   "HoleInfo"       holeNumber, tfCourseCameraPivot (object path), courseCameraLocalPosition,
//                    courseCameraLocalEulerAngle ([x, y, z]), objPole (object path)
//   "HoleNumber"     textHoleNumbers: two object paths, each to an object with a HoleNumberFace
//   "HoleNumberFace" text, color ([r, g, b, a]), size
// Object paths follow engine::Prefabs::ResolveReference.
namespace kelvo {

void RegisterCourseComponents();

}  // namespace kelvo
